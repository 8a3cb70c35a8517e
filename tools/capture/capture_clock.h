// tools/capture/capture_clock.h: the capture's virtual clock, which stands in for the system clock
// and the audio device: when frame n is presented and which playback position the timeline sees
// after it. Pure functions, any thread.
#pragma once

#include <cstdint>

// 44,100 Hz, 16-bit stereo: the rate the timeline's thresholds were set for.
constexpr uint32_t kDefaultByteRate = 176400;

struct SoundFormat {
    int rate;      // sample frames per second
    int channels;  // 16-bit samples per sample frame
};
constexpr SoundFormat kDefaultSoundFormat = {44100, 2};

constexpr uint32_t byteRateOf(SoundFormat format) {
    return static_cast<uint32_t>(format.rate) * static_cast<uint32_t>(format.channels) * 2u;
}
constexpr uint32_t sampleFrameBytesOf(SoundFormat format) {
    return static_cast<uint32_t>(format.channels) * 2u;
}

// round(frame * 1000 / fps) ms, halves up; frame 0 is the clock's start, 0.
uint32_t frameTimeMs(int64_t frame, int fps);
// floor(frameTimeMs * byteRate / 1000) bytes, down to a whole sample frame; modulo 2^32 like the
// played-bytes counter it replaces.
uint32_t positionAfterFrame(int64_t frame, int fps, uint32_t byteRate, uint32_t sampleFrameBytes);
