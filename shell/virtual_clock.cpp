/*
 * Derives presentation times, playback positions and frame steps from a frame number in integer
 * steps, so no rounding error builds up.
 */
#include "shell/virtual_clock.h"

#include <cassert>

#include "render/frame_state.h"

uint32_t frameTimeMs(int64_t frame, int fps) {
    assert(frame >= 0 && fps > 0);
    // Doubling adds half a frame without fractions: frame 1 at 60 fps gives 2060 / 120 = 17 ms.
    const int64_t twice = frame * 2000;
    return static_cast<uint32_t>((twice + fps) / (2 * static_cast<int64_t>(fps)));
}

uint32_t positionAfterFrame(int64_t frame, int fps, uint32_t byteRate, uint32_t sampleFrameBytes) {
    assert(sampleFrameBytes > 0);
    // At 176400 bytes a second this product passes 2^32 after about 24 s.
    const uint64_t bytes = static_cast<uint64_t>(frameTimeMs(frame, fps)) * byteRate / 1000u;
    return static_cast<uint32_t>(bytes - bytes % sampleFrameBytes);
}

uint32_t positionAfterFrame(int64_t frame, int fps, SoundFormat sound) {
    return positionAfterFrame(frame, fps, byteRateOf(sound), sampleFrameBytesOf(sound));
}

float frameStepOf(int64_t frame, int fps) {
    assert(frame >= 1);
    return frameStepFor(frameTimeMs(frame - 1, fps), frameTimeMs(frame, fps));
}
