// shell/time_sources.h: where the show takes its time from and where its frames go. The frame
// loop and the timeline read them; the capture tool swaps the whole record for its virtual clock,
// in one go, before the first frame pass. Main thread only.
#pragma once

#include <cstdint>

struct TimeSources {
    uint32_t (*clockMs)();           // the frame clock: ms, wraps modulo 2^32
    void (*present)();               // shows the finished back buffer
    uint32_t (*playbackPosition)();  // what the timeline reads: bytes of decoded PCM played
};

// Live: the system clock, the window's buffer swap and the music stream's position.
extern TimeSources timeSources;

// frameStep for a frame between two readings of clockMs, in units of 75 ms; differences modulo
// 2^32. The live loop and the run-up of a seek step the show with it.
float frameStepFor(uint32_t previousMs, uint32_t nowMs);
