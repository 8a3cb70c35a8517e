/*
 * Turns a music position into a scene by scanning the timeline, and restores the starting state.
 */
#include "shell/timeline.h"

#include "render/frame_state.h"
#include "render/scene.h"

int showFinished;

void updateTimeline(uint32_t position) {
    const int previousScene = sceneId;
    for (const TimelineRow& row : sceneTimeline) {
        if (position <= row.position) continue;
        if (row.scene == 0) {
            showFinished = 1;
        } else {
            // The last row passed wins: 3000000 gives scene 6.
            sceneId = row.scene;
        }
    }
    if (sceneId != previousScene) fadeLevel = 0.0f;
}

void rewindShow() {
    showFinished = 0;
    rewindShowState();
}
