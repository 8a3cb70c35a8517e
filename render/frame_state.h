// render/frame_state.h: the values that carry the show from one frame to the next, read by every
// layer. Main thread only.
#pragma once

#include <cstdint>

constexpr int kSceneCount = 11;  // scenes are numbered 1 .. kSceneCount
constexpr int kFirstScene = 8;   // the scene the show opens with, before the timeline's first row

extern int sceneId;      // scene drawn next, 1..11; written by updateTimeline and resetFrameState
extern float fadeLevel;  // 0 black .. about 1; +0.1 per applyCamera, 0 on a scene change
extern float spinAngle;  // degrees, never wrapped; + 2 * frameStep per frame, by renderFrame
extern float frameStep;  // last frame's length in units of 75 ms; written by the main loop

// frameStep for a frame between two clock readings in ms, differences modulo 2^32: elapsed ms x
// 0.013333334. Every driver's frames step by it (the live loop's clock, the virtual clock's).
float frameStepFor(uint32_t previousMs, uint32_t nowMs);

// Back to the values the show starts with: kFirstScene, fade 0, angle 0.3, step 0.
void resetFrameState();
