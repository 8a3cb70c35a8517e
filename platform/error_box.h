// platform/error_box.h: the modal "Error" box of a failed start-up, which the program's stop
// requests (platform/child_process.h: SIGINT, SIGTERM, SIGHUP) still end. On X it is a process of
// its own, started from this program's binary, taken down with the program. Main thread.
#pragma once

// argv[1] of the demo's own binary started as the box.
constexpr char kErrorBoxFlag[] = "--error-box";

// Shows the box with `text` and returns when it is dismissed, or within a tenth of a second of a
// stop request, the box then taken down. False when no box could be shown.
bool showErrorBox(const char* text);

// The box's main, for argv = demo --error-box PID TEXT (PID the demo's). Returns its exit code.
int runErrorBox(int argc, char** argv);
