#include "shell/loop.h"

#include <cstdio>
#include <cstdlib>

#include "assets/data_dir.h"
#include "assets/meshes.h"
#include "music/music.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "render/frame_state.h"
#include "render/scene.h"
#include "shell/player.h"
#include "shell/show_step.h"
#include "shell/timeline.h"
#include "shell/window.h"

uint32_t lastFrameTime;

static bool shutdownRan;

// DEMO_TIMING set: when the timeline first passes the end, two lines on stderr, the show's time
// in ms by the frame clock at that timeline update and at the one before: the show's length on its
// own clock, to within one frame, without timing it from outside. The frame clock starts again
// after every move and pause; each start counts on from the music's position there, so the
// figures stay the show's time.
static struct ShowTiming {
    bool wanted;
    uint32_t startMs;      // the clock at startFrameClock
    uint32_t startShowMs;  // the show's time then: the music's position, in ms
    uint32_t previousMs;   // the show's time at the update before this one, or at the start
} timing;

static void noteTimelineUpdate(uint32_t nowMs) {
    const uint32_t showMs = timing.startShowMs + (nowMs - timing.startMs);
    if (showFinished == 1) {
        std::fprintf(stderr, "show_end_ms: %u\nbefore_end_ms: %u\n", showMs, timing.previousMs);
        timing.wanted = false;
    }
    timing.previousMs = showMs;
}

// A soundtrack cut short starts over before the show ends, which nothing else would tell.
static void sayIfSoundtrackShort() {
    const double music = soundtrackSeconds();
    const double show = showEndPosition / static_cast<double>(byteRateOf(musicSoundFormat()));
    if (music <= 0 || music >= show) return;
    std::fprintf(stderr,
                 "demo: %s holds %.1f s of music, less than the show's %.1f s: it starts over "
                 "before the end\n",
                 dataPath(kSoundtrackFile).c_str(), music, show);
}

bool startDemo(const char* title, int width, int height, int fullScreen) {
    if (!initVideo()) {
        showErrorMessage("error:: couldn't register the window class", platformError());
        return false;
    }
    // A screen that cannot take the show's mode gets the show at its own size, as --fit plays it.
    if (fullScreen && !claimDisplayMode(width, height)) {
        fullScreen = 0;
        windowStyle = WindowStyle::Desktop;
        scaleView = true;
    }
    // The window procedure's Create loads everything and sets up GL inside this call.
    if (!createMainWindow(title, width, height, windowStyle, windowProc)) {
        showErrorMessage("error:: couldn't create the window.", platformError());
        return false;
    }
    // After a failed create handler the quit request is pending: the loop ends before any frame.
    if (!startupFailed) {
        if (fullScreen) switchDisplayMode(width, height);
        startMusic();
        sayIfSoundtrackShort();
        showMainWindow();
        if (windowStyle != WindowStyle::Framed)
            showPointer(false);  // a window keeps the user's pointer
        startFrameClock(clockMs());
        startPlayback(clockMs());
    }
    return true;
}

int runMainLoop() {
    while (runLoopPass() != LoopPass::Quit) {
    }
    return 1;
}

LoopPass runLoopPass() {
    const PollResult result = pollWindowMessage();
    if (result == PollResult::Quit) return LoopPass::Quit;
    if (result == PollResult::Handled) return LoopPass::Message;
    switch (playerPass()) {
        case PlayerPass::Play:
            break;
        case PlayerPass::Restart:
            startFrameClock(clockMs());
            break;
        case PlayerPass::Hold:
            // No frame is drawn, so the frame pass's exit test is made here.
            if (keyDown[27] != 0 || escapePressed) shutdownDemo();
            return LoopPass::Frame;
    }
    framePass(clockMs());
    return LoopPass::Frame;
}

void startFrameClock(uint32_t nowMs) {
    lastFrameTime = timing.startMs = nowMs;
    timing.wanted = std::getenv("DEMO_TIMING") != nullptr;
    if (timing.wanted) {
        const uint64_t position = livePosition();
        timing.startShowMs =
            static_cast<uint32_t>(position * 1000 / byteRateOf(musicSoundFormat()));
        // A move that lands by the end passes it at its first update: the one before is the
        // landing, not an update from before the move.
        timing.previousMs = timing.startShowMs;
    }
}

bool endShowAfterFrame() {
    if (keyDown[27] == 0 && !escapePressed && showFinished != 1) return false;
    shutdownDemo();
    return true;
}

bool framePass(uint32_t nowMs) {
    const float step = frameStepFor(lastFrameTime, nowMs);
    lastFrameTime = nowMs;
    drawShowFrame(step);
    presentFrame();
    if (endShowAfterFrame()) return true;
    // The music has moved on while the frame was presented: its position is read only now.
    const uint32_t timelineMs = timing.wanted ? clockMs() : 0;
    updateTimeline(livePosition());
    if (timing.wanted) noteTimelineUpdate(timelineMs);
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

void endDemo() {
    releaseShow();
    shutdownPlatform();
}
