/*
 * Binds the live clock, buffer swap and music position, and scales clock differences into frame
 * steps.
 */
#include "shell/time_sources.h"

#include "music/music.h"
#include "platform/clock.h"
#include "platform/window.h"

static uint32_t livePlaybackPosition() {
    return queryMusicPosition(musicStream);
}

TimeSources timeSources = {clockMs, presentFrame, livePlaybackPosition};

float frameStepFor(uint32_t previousMs, uint32_t nowMs) {
    // Unsigned subtraction survives the wrap: from 0xFFFFFFF0 to 5 is 21 ms.
    const int32_t elapsed = static_cast<int32_t>(nowMs - previousMs);
    return static_cast<float>(elapsed) * 0.013333334f;
}
