// platform/linux/mode_guardian.h: a second process that holds the desktop's display mode while
// the show runs at another one, and puts it back when the demo dies without doing so itself
// (SIGKILL, the OOM killer, a crash): the guard of platform/os_display.h on X. X11 through Xlib
// and XRandR; no SDL, no GL. Main thread.
#pragma once

#include <string>

// Starts the guardian for a switch of the X screen to width x height and returns once it holds
// the desktop's layout and the screen's claim; false (error says why) when it cannot, or when
// another demo's guardian holds the claim: switch nothing then.
bool startModeGuardian(int width, int height, std::string& error);
// After the demo has put the mode back itself: says so to the guardian and reaps it. Harmless
// when none runs, and when the guardian died first.
void releaseModeGuardian();
// When the demo must die with the mode still switched (its X connection is lost): tells the
// guardian so, as its death would, and reaps it if it has gone within a second. Plain system
// calls, no X: it runs inside Xlib's handler of the lost connection. Harmless when none runs.
void abandonModeGuardian();

// The guardian's main, for argv = demo --mode-guardian FD WIDTH HEIGHT (kDisplayGuardFlag of
// platform/os_display.h). Returns its exit code.
int runModeGuardian(int argc, char** argv);
