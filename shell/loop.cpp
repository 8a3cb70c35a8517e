#include "shell/loop.h"

#include "assets/meshes.h"
#include "music/music.h"
#include "platform/window.h"
#include "render/frame_state.h"
#include "render/scene.h"
#include "shell/time_sources.h"
#include "shell/timeline.h"
#include "shell/window.h"

uint32_t lastFrameTime;

static bool shutdownRan;

int runMainLoop() {
    for (;;) {
        const PollResult result = pollWindowMessage();
        if (result == PollResult::Quit) return 1;
        if (result == PollResult::Empty) framePass();
    }
}

void startFrameClock() {
    lastFrameTime = timeSources.clockMs();
}

float frameStepFor(uint32_t previousMs, uint32_t nowMs) {
    const int32_t elapsed = static_cast<int32_t>(nowMs - previousMs);
    return static_cast<float>(elapsed) * 0.013333334f;
}

bool framePass() {
    const uint32_t now = timeSources.clockMs();
    frameStep = frameStepFor(lastFrameTime, now);
    lastFrameTime = now;
    renderFrame();
    timeSources.present();
    if (keyDown[27] != 0 || escapePressed || showFinished == 1) {
        shutdownDemo();
        return true;
    }
    updateTimeline();
    return false;
}

void shutdownDemo() {
    if (shutdownRan) return;
    shutdownRan = true;
    releaseShow();
    showPointer(true);
    sendCloseRequest();
}

void releaseShow() {
    releaseMusic();
    freeMeshes();
}
