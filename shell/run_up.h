// shell/run_up.h: the show carried to any moment without drawing it: the show rewound to its
// start, GL put back as the first frame finds it, or at kRunUpFps the state of the last saved
// moment before it put back (shell/run_up_moments.h), then the frame passes of the virtual clock
// up to the moment, in a 1 x 1 view with the mesh draws cut (every layer still makes its calls,
// steps its counters and draws from the random source). Main thread, GL context current; one
// run-up at a time.
#pragma once

#include <cstdint>
#include <string>

#include "music/sound_format.h"
#include "shell/show_time.h"

// The last frame after which the show still runs: the playback position after it is not past
// the end row. A run-up to any frame up to it leaves a show that draws its next frame.
int lastShowFrame(int fps, SoundFormat sound);

// The frame of kRunUpFps at which a show given `text` (parseShowTime) starts, if it is not past
// lastShowFrame as the kit's soundtrack counts it (without one, as the wall clock does);
// otherwise error says what is wrong with it.
bool startFrameOf(const char* text, int& frame, std::string& error);

// Frames that only carry the state: the meshes make every call but their draws and the clear is
// cut to one pixel (the scissor box is kept and put back). Off puts the draws and the clear back.
void setStateOnlyFrames(bool on);

// Rewinds the show and GL (the view of the size resizeView last had), or at kRunUpFps puts back
// the last moment kept before the frame, and starts a run-up to the frame, its frames stepped by
// the virtual clock at fps (stepShow). At kRunUpFps it keeps the moments it passes.
void beginRunUp(int frame, int fps, SoundFormat sound);
// The frame a run-up to `frame` would start from: 0, or the saved moment it would put back.
int runUpStartFor(int frame, int fps, SoundFormat sound);
// Runs the run-up's frames for about sliceMs of the system clock (0: without a limit); true once
// the frame asked for has run.
bool continueRunUp(uint32_t sliceMs);
// The view and the draws back as they were before beginRunUp. The frame clock and the music are
// the caller's: the next frame's step counts from its restart.
void endRunUp();
bool runningUp();
uint32_t runUpPosition();  // the playback position the run-up has reached, in bytes
