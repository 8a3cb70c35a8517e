// shell/virtual_clock.h: the virtual clock of a show run at a fixed frame rate (demo-capture, the
// page's frame mode, the golden tests), which stands in for the system clock and the audio
// device: when frame n is presented and which playback position the timeline sees after it. Pure
// functions, any thread.
#pragma once

#include <cstdint>

#include "music/sound_format.h"

// round(frame * 1000 / fps) ms, halves up; frame 0 is the clock's start, 0.
uint32_t frameTimeMs(int64_t frame, int fps);
// floor(frameTimeMs * byteRate / 1000) bytes, down to a whole sample frame; modulo 2^32 like the
// played-bytes counter it replaces.
uint32_t positionAfterFrame(int64_t frame, int fps, uint32_t byteRate, uint32_t sampleFrameBytes);
// The same for a soundtrack of this format: what the timeline reads after frame n.
uint32_t positionAfterFrame(int64_t frame, int fps, SoundFormat sound);
// frameStep of frame n >= 1: frameStepFor between the times of frames n - 1 and n.
float frameStepOf(int64_t frame, int fps);
