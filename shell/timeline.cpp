#include "shell/timeline.h"

#include "music/music.h"
#include "render/scene.h"

int showFinished;

static uint32_t livePlaybackPosition() {
    return queryMusicPosition(musicStream);
}
uint32_t (*playbackPosition)() = livePlaybackPosition;

void updateTimeline() {
    const int previousScene = sceneId;
    const uint32_t position = playbackPosition();
    for (const TimelineRow& row : sceneTimeline) {
        if (position <= row.position) continue;
        if (row.scene == 0) {
            showFinished = 1;
        } else {
            sceneId = row.scene;
        }
    }
    if (sceneId != previousScene) fadeLevel = 0.0f;
}
