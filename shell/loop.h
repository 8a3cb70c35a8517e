// shell/loop.h: the main loop, its frame clock and the ordered shutdown. Main thread only.
#pragma once

#include <cstdint>

extern uint32_t lastFrameTime;  // clock at the previous frame pass, in ms; written here only

int runMainLoop();  // until the quit request is taken; returns 1
// Seeds lastFrameTime from timeSources' clock: the first frame pass measures its step from here.
void startFrameClock();
// Clock, draw, present, exit test, timeline. True when this pass ran shutdownDemo.
bool framePass();
float frameStepFor(uint32_t previousMs, uint32_t nowMs);  // differences modulo 2^32
void shutdownDemo();  // releaseShow, the pointer, then the close request; runs once
void releaseShow();   // the music and the meshes; safe when nothing was loaded, and twice
