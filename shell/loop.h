// shell/loop.h: the main loop, its frame clock and the ordered shutdown. Main thread only.
#pragma once

#include <cstdint>

extern uint32_t lastFrameTime;  // clock at the previous frame pass, in ms

// Where a frame pass gets its time and shows its frame; the capture tool swaps both.
struct FrameSources {
    uint32_t (*clockMs)();
    void (*present)();
};
extern FrameSources frameSources;

int runMainLoop();  // until the quit request is taken; returns 1
// Clock, draw, present, exit test, timeline. True when this pass ran shutdownDemo.
bool framePass();
float frameStepFor(uint32_t previousMs, uint32_t nowMs);  // differences modulo 2^32
void shutdownDemo();  // audio, meshes, pointer, then the close request; runs once
