/*
 * Defines the values shared between frames, and their reset.
 */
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

float frameStepFor(uint32_t previousMs, uint32_t nowMs) {
    // Across the clock's wrap, 0xFFFFFFF0 to 0x10 gives 32 ms; a clock running backwards gives a
    // negative step.
    const int32_t elapsed = static_cast<int32_t>(nowMs - previousMs);
    return static_cast<float>(elapsed) * 0.013333334f;
}
