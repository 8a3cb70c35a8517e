// shell/loop.h: the start-up, the main loop, its frame clock and the ordered shutdown. Main thread
// only.
#pragma once

#include <cstdint>

extern uint32_t lastFrameTime;  // clock at the previous frame pass, in ms; written here only

enum class LoopPass { Message, Frame, Quit };

// The start-up up to the loop, in the window system's order: window and context (which load
// everything), display mode, music, the shown window, the frame clock, playback. False when no
// window could be made; after a failed create handler only the quit request is left pending.
bool startDemo(const char* title, int width, int height, int fullScreen);
int runMainLoop();  // until the quit request is taken; returns 1
// Seeds lastFrameTime from timeSources' clock: the first frame pass measures its step from here.
void startFrameClock();
// One pass of the loop: a waiting message, or a frame pass when none waits; Quit once the quit
// request is taken. For a platform whose frames come from outside (the web page's).
LoopPass runLoopPass();
// Clock, draw, present, exit test, timeline. True when this pass ran shutdownDemo.
bool framePass();
float frameStepFor(uint32_t previousMs, uint32_t nowMs);  // differences modulo 2^32
void shutdownDemo();  // releaseShow, the pointer, then the close request; runs once
void releaseShow();   // the music and the meshes; safe when nothing was loaded, and twice
