#include "render/frame_state.h"

constexpr float kFirstSpinAngle = 0.3f;

int sceneId = kFirstScene;
float fadeLevel = 0.0f;
float spinAngle = kFirstSpinAngle;
float frameStep = 0.0f;

void resetFrameState() {
    sceneId = kFirstScene;
    fadeLevel = 0.0f;
    spinAngle = kFirstSpinAngle;
    frameStep = 0.0f;
}
