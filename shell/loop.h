// shell/loop.h: the start-up, the main loop, its frame clock and the ordered shutdown. Main thread
// only.
//
// The teardown, in this order whichever way the show ends:
// 1. shutdownDemo (Escape or the end, from the frame pass): releaseShow (the music, then the
//    meshes), the pointer shown, then the close request, which runs the window procedure's Close
//    at once.
// 2. Close (shell/window.cpp; also a window manager's close alone): the display mode back, the GL
//    context released with the textures in it, then the quit request.
// 3. The loop takes the quit request and ends.
// 4. endDemo, from the program entry on every way out (the native and the page's mains; a failed
//    start-up too): releaseShow again, which does nothing after step 1 and releases what a
//    shutdown that did not run would have, then shutdownPlatform (window, SDL, the guardian's
//    word). A headless show run (shell/show_run.h) ends in closeShow instead: releaseShow when
//    the show did not end, then its offscreen context.
#pragma once

#include <cstdint>

extern uint32_t lastFrameTime;  // clock at the previous frame pass, in ms; written here only

enum class LoopPass { Message, Frame, Quit };

// The start-up up to the loop, in the window system's order: window and context (which load
// everything), display mode, music, the shown window, the frame clock, playback. False when no
// window could be made; after a failed create handler only the quit request is left pending.
bool startDemo(const char* title, int width, int height, int fullScreen);
int runMainLoop();  // until the quit request is taken; returns 1
// Seeds lastFrameTime with a reading of the clock: the next frame pass measures its step from it.
void startFrameClock(uint32_t nowMs);
// One pass of the loop: a waiting message, or a frame pass when none waits; Quit once the quit
// request is taken. For a platform whose frames come from outside (the web page's).
LoopPass runLoopPass();
// The live frame pass at the clock's reading nowMs (clockMs): its step, the frame drawn, presented,
// the exit test, then the timeline from the music's position read after the present
// (livePosition). True when this pass ran shutdownDemo.
bool framePass(uint32_t nowMs);
// The exit test after a frame is shown: Escape pressed, or the end passed at the last timeline
// step. Then shutdownDemo runs, true is returned, and the pass moves the timeline no more.
bool endShowAfterFrame();
void shutdownDemo();  // releaseShow, the pointer, then the close request; runs once
void releaseShow();   // the music and the meshes; safe when nothing was loaded, and twice
void endDemo();       // the last step of every way out of a demo: releaseShow, shutdownPlatform
