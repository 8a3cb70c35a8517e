// shell/show_step.h: the show moved on by one frame, the one way every driver moves it: the live
// loop and the page's (their clock and the music), the run-up and the headless run (the virtual
// clock). Each driver passes its own time in. Main thread, GL context current.
#pragma once

#include <cstdint>

// The frame: frameStep = step, then the layers of sceneId (renderFrame, which advances spinAngle).
void drawShowFrame(float step);
// The frame, then the timeline after it from the position (updateTimeline): a frame nobody sees,
// as the run-up's. A driver that shows its frames runs the two halves itself, its present and exit
// test between them, and reads the music's position only after the present, when the frame is
// on the screen (shell/loop.cpp framePass, shell/show_run.cpp runFrame).
void stepShow(float step, uint32_t position);

// The headless run's clock (shell/show_run.h): the frame of the virtual clock its last pass ran,
// or a seek reached; 0 at the start. Written only by shell/show_run.cpp and restoreShowState.
extern int headlessFrame;
