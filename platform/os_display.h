// platform/os_display.h: what the SDL window (platform/sdl/window.cpp) needs of the system around
// the display: SDL's video driver prepared, and a guard on the display mode while the show runs
// at another one. Each system's folder has its own. Main thread.
#pragma once

#include <string>

// Before SDL's video starts. Returns what to say if it then fails to start, where the system
// knows better than SDL (the display it asked for); empty to leave SDL's own error.
std::string prepareVideoDriver();
// Once the screen has a mode of width x height, before any switch: true when the switch may go
// ahead, with whatever guard the system needs to put the desktop's mode back holding; false
// (error says why) to switch nothing.
bool guardDisplayMode(int width, int height, std::string& error);
// After the mode is back (or at shut-down): lets the guard go. Harmless when none holds.
void releaseDisplayGuard();

// argv[1] of the demo's own binary started again as the guard, a process of its own where the
// system needs one; runDisplayGuard is that process's main and returns its exit code.
constexpr char kDisplayGuardFlag[] = "--mode-guardian";
int runDisplayGuard(int argc, char** argv);
