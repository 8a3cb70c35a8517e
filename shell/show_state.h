// shell/show_state.h: the whole of what the show carries from one frame to the next, as one value
// taken at one moment and put back at another: the frame state, the layers' records, the
// timeline's, the frame clocks' and the GL state the layers inherit. Main thread, GL context
// current, between frame passes; the state it holds is written by the drivers' frame passes and
// by restoreShowState alone.
#pragma once

#include <cstdint>

#include "render/blast.h"
#include "render/objects.h"
#include "render/overlay.h"
#include "render/tower.h"

// The GL state one frame leaves the next, read back with glGet. The viewport and the scissor
// are the driver's (shell/show_run.h setFullView, setStateOnly), and the set-up's constants
// (depth function, clear depth, shade model) no layer changes after setInitialGlState.
struct GlShowState {
    bool blend, depthTest, texture2D;
    uint32_t blendSource, blendDestination;  // GL enums
    uint32_t boundTexture;                   // on GL_TEXTURE_2D
    float colour[4];
    float normal[3];
    float texCoord[2];     // s, t: the show sets no r or q
    float clearColour[4];  // scene 1 clears to transparent black from then on
    uint32_t matrixMode;
    float modelview[16];  // the tops of the stacks, column-major; every layer pops what it pushes
    float projection[16];
};

struct ShowState {
    // render/frame_state.h
    int sceneId;
    float fadeLevel, spinAngle, frameStep;
    // The layers' records, the random source among them.
    OverlayState overlay;
    TowerState tower;
    ObjectsState objects;
    BlastState blast;
    // shell/timeline.h
    int showFinished;
    // The frame clocks: the live loop's reading at its last pass (shell/loop.h), and the frames the
    // headless run has run (shell/show_run.h framesRun), which its virtual clock reads.
    uint32_t lastFrameTime;
    int framesRun;
    GlShowState gl;
};

void saveShowState(ShowState& state);
void restoreShowState(const ShowState& state);
