#include "shell/run_up.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "assets/data_dir.h"
#include "music/music.h"
#include "platform/clock.h"
#include "render/frame_state.h"
#include "render/mesh_draw.h"
#include "render/scene.h"
#include "shell/loop.h"
#include "shell/run_up_moments.h"
#include "shell/show_state.h"
#include "shell/show_step.h"
#include "shell/timeline.h"
#include "shell/virtual_clock.h"
#include "shell/window.h"

static struct RunUp {
    bool running;
    int target;  // the last frame the run-up runs
    int done;    // frames run so far
    int fps;
    SoundFormat sound;
    GLint viewport[4];
} runUp;

static GLint scissorBox[4];

int lastShowFrame(int fps, SoundFormat sound) {
    // Positions grow with the frames: the first frame past the end row, found by halving.
    int low = 0, high = 1;
    while (positionAfterFrame(high, fps, sound) <= showEndPosition) high *= 2;
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        (positionAfterFrame(middle, fps, sound) <= showEndPosition ? low : high) = middle;
    }
    return low;
}

bool startFrameOf(const char* text, int& frame, std::string& error) {
    SoundFormat sound = kDefaultSoundFormat;
    if (!readSoundFormat(dataPath(kSoundtrackFile).c_str(), sound, error)) {
        sound = kDefaultSoundFormat;
    }
    double seconds = 0.0;
    if (!parseShowTime(text, seconds)) {
        error = "not a time: give seconds (72, 72.5) or minutes and seconds (1:12)";
        return false;
    }
    const int last = lastShowFrame(kRunUpFps, sound);
    frame = frameAtTime(seconds, kRunUpFps);
    if (frame <= last) return true;
    char said[160];
    std::snprintf(said, sizeof said, "past the end: the show can start at most %.2f s in",
                  static_cast<double>(last) / kRunUpFps);
    error = said;
    return false;
}

void setStateOnlyFrames(bool on) {
    meshDrawsOn = !on;
    if (on) {
        glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
        glScissor(0, 0, 1, 1);
        glEnable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
        glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    }
}

void beginRunUp(int frame, int fps, SoundFormat sound) {
    if (runUp.running) endRunUp();
    runUp.running = true;
    runUp.target = frame;
    runUp.done = 0;
    runUp.fps = fps;
    runUp.sound = sound;
    int from = runUpStartFor(frame, fps, sound);
    if (from > 0 && fileMomentsUnchecked()) from = runUpStartFor(from - 1, fps, sound);
    ShowState moment;
    if (from > 0) momentAtOrBefore(from, sound, moment);
    rewindShow();
    rewindGlState(viewWidth(), viewHeight());
    resizeView(viewWidth(), viewHeight());
    if (from > 0) {
        // The moment's frame clocks are the driver's, and its projection is that of the view it
        // was taken in: no layer leaves the projection changed, so this view's is the one.
        moment.lastFrameTime = lastFrameTime;
        moment.framesRun = headlessFrame;
        glGetFloatv(GL_PROJECTION_MATRIX, moment.gl.projection);
        restoreShowState(moment);
        runUp.done = from;
    }
    glGetIntegerv(GL_VIEWPORT, runUp.viewport);
    glViewport(0, 0, 1, 1);
    setStateOnlyFrames(true);
}

int runUpStartFor(int frame, int fps, SoundFormat sound) {
    if (fps != kRunUpFps) return 0;
    lookForKitMoments(sound);
    ShowState moment;
    return momentAtOrBefore(frame, sound, moment);
}

bool continueRunUp(uint32_t sliceMs) {
    const uint32_t start = clockMs();
    while (runUp.done < runUp.target) {
        // The frame pass of the virtual clock, less the present and the exit test: a run-up
        // never reaches the end row, so showFinished stays 0.
        const int frame = runUp.done + 1;
        stepShow(frameStepOf(frame, runUp.fps), positionAfterFrame(frame, runUp.fps, runUp.sound));
        runUp.done = frame;
        if (runUp.fps == kRunUpFps && frame % kMomentFrames == 0) {
            ShowState state;
            saveShowState(state);
            if (!keepMoment(frame, runUp.sound, state)) {
                // From a moment of a file that is not this program's: again from the start.
                endRunUp();
                beginRunUp(runUp.target, runUp.fps, runUp.sound);
                continue;
            }
        }
        if (sliceMs != 0 && clockMs() - start >= sliceMs) break;
    }
    return runUp.done >= runUp.target;
}

void endRunUp() {
    if (!runUp.running) return;
    setStateOnlyFrames(false);
    glViewport(runUp.viewport[0], runUp.viewport[1], runUp.viewport[2], runUp.viewport[3]);
    runUp.running = false;
}

bool runningUp() {
    return runUp.running;
}

uint32_t runUpPosition() {
    return positionAfterFrame(runUp.done, runUp.fps, runUp.sound);
}
