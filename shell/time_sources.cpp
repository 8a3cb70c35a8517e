#include "shell/time_sources.h"

#include "music/music.h"
#include "platform/clock.h"
#include "platform/window.h"

static uint32_t livePlaybackPosition() {
    return queryMusicPosition(musicStream);
}

TimeSources timeSources = {clockMs, presentFrame, livePlaybackPosition};
