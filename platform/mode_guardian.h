// platform/mode_guardian.h: a second process that holds the desktop's display mode while the show
// runs at another one, and puts it back when the demo dies without doing so itself (SIGKILL, the
// OOM killer, a crash). X11 through Xlib and XRandR; no SDL, no GL. Main thread.
#pragma once

#include <string>

// argv[1] of the demo's own binary started as the guardian.
constexpr char kModeGuardianFlag[] = "--mode-guardian";

// Starts the guardian for a switch of the X screen to width x height and returns once it holds
// the desktop's layout; false (error says why) when it cannot: switch nothing then.
bool startModeGuardian(int width, int height, std::string& error);
// After the demo has put the mode back itself: says so to the guardian and reaps it. Harmless
// when none runs, and when the guardian died first.
void releaseModeGuardian();

// The guardian's main, for argv = demo --mode-guardian FD WIDTH HEIGHT. Returns its exit code.
int runModeGuardian(int argc, char** argv);
