#include "shell/show_run.h"

#include <GL/gl.h>

#include <chrono>
#include <cstring>

#include "platform/offscreen.h"
#include "render/frame_state.h"
#include "render/mesh_draw.h"
#include "render/scene.h"
#include "shell/loop.h"
#include "shell/run_up.h"
#include "shell/show_step.h"
#include "shell/timeline.h"
#include "shell/window.h"

double initSceneMs;
int frameWidth = kShowWidth;
int frameHeight = kShowHeight;

static ShowPlan runPlan;
static bool showEnded;
static bool contextOpen;
static void (*presentHook)(int frame);
static GLint letterbox[4];

void planShow(int fps, SoundFormat sound, ShowPlan& plan) {
    plan.fps = fps;
    plan.sound = sound;
    plan.scenes.assign(2, 0);
    rewindShow();
    plan.scenes[1] = sceneId;
    // Positions grow without end, so the end row is always passed; the bound is for byte rates
    // no soundtrack has.
    constexpr int kMaxFrames = 50000000;
    int frame = 1;
    for (; frame < kMaxFrames && showFinished != 1; ++frame) {
        updateTimeline(positionAfterFrame(frame, fps, sound));
        plan.scenes.push_back(static_cast<uint8_t>(sceneId));
    }
    plan.lastFrame = frame;
    plan.scenes.resize(static_cast<size_t>(plan.lastFrame) + 1);
    rewindShow();
}

std::vector<SceneSpan> sceneSpans(const ShowPlan& plan) {
    std::vector<SceneSpan> spans;
    for (int frame = 1; frame <= plan.lastFrame; ++frame) {
        const int scene = plan.scenes[static_cast<size_t>(frame)];
        if (spans.empty() || spans.back().scene != scene) {
            spans.push_back({scene, frame, frame});
        } else {
            spans.back().last = frame;
        }
    }
    return spans;
}

int sceneMiddleFrame(const ShowPlan& plan, int scene) {
    for (const SceneSpan& span : sceneSpans(plan)) {
        if (span.scene == scene) return (span.first + span.last) / 2;
    }
    return 0;
}

bool openShow(const ShowPlan& plan, std::string& error) {
    runPlan = plan;
    headlessFrame = 0;
    showEnded = false;
    // At 800 x 600 the scaled view is the letterbox, call for call.
    scaleView = true;
    if (!createOffscreenContext(frameWidth, frameHeight, error)) {
        error = "cannot make the offscreen GL context: " + error;
        return false;
    }
    contextOpen = true;
    const auto start = std::chrono::steady_clock::now();
    if (!initScene(frameWidth, frameHeight, error)) return false;
    initSceneMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    resizeView(frameWidth, frameHeight);
    glGetIntegerv(GL_VIEWPORT, letterbox);
    meshDrawsOn = true;
    return true;
}

void setPresentHook(void (*hook)(int frame)) {
    presentHook = hook;
}

void setFullView(bool full) {
    if (full) {
        glViewport(letterbox[0], letterbox[1], letterbox[2], letterbox[3]);
    } else {
        glViewport(0, 0, 1, 1);
    }
}

void setStateOnly(bool on) {
    setStateOnlyFrames(on);
}

static int seekTarget;  // of the seek under way

void beginShowSeek(int frame) {
    beginRunUp(frame, runPlan.fps, runPlan.sound);
    seekTarget = frame;
}

bool continueShowSeek(uint32_t sliceMs) {
    if (!continueRunUp(sliceMs)) return false;
    endRunUp();
    headlessFrame = seekTarget;
    showEnded = false;
    return true;
}

void seekShow(int frame) {
    beginShowSeek(frame);
    continueShowSeek(0);
}

bool runFrame() {
    // The live loop's frame pass, on the virtual clock: the frame, shown to the hook, the exit
    // test, then the timeline at the position after this frame.
    ++headlessFrame;
    drawShowFrame(frameStepOf(headlessFrame, runPlan.fps));
    if (presentHook) presentHook(headlessFrame);
    showEnded = endShowAfterFrame();
    if (!showEnded) updateTimeline(positionAfterFrame(headlessFrame, runPlan.fps, runPlan.sound));
    return showEnded;
}

int framesRun() {
    return headlessFrame;
}

size_t frameBytes() {
    return static_cast<size_t>(frameWidth) * frameHeight * 3;
}

void readFrame(uint8_t* rgb) {
    // GL packs rows to its default alignment of 4, which the pixel-store state keeps: rows of
    // 2400 bytes meet it, others are read padded and closed up.
    const size_t row = static_cast<size_t>(frameWidth) * 3;
    if (row % 4 == 0) {
        glReadPixels(0, 0, frameWidth, frameHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return;
    }
    const size_t padded = (row + 3) / 4 * 4;
    static std::vector<uint8_t> rows;
    rows.resize(padded * static_cast<size_t>(frameHeight));
    glReadPixels(0, 0, frameWidth, frameHeight, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    for (int y = 0; y < frameHeight; ++y) {
        std::memcpy(rgb + row * static_cast<size_t>(y), &rows[padded * static_cast<size_t>(y)],
                    row);
    }
}

void closeShow() {
    if (!showEnded) releaseShow();
    if (contextOpen) destroyOffscreenContext();
    contextOpen = false;
    presentHook = nullptr;
}
