// tools/capture/stop_signal.h: SIGINT, SIGTERM and SIGHUP as a request to stop. Call
// catchStopSignals() first in main, before SDL starts (SDL leaves a signal that is already caught
// alone); the long loops poll stopSignal() and unwind, and the first process says so, once.
#pragma once

#include <string>

void catchStopSignals();
int stopSignal();  // the first stop signal caught, 0 while none; any thread, any process
// "demo-capture: interrupted by SIGINT; nothing was written" on stderr, from the process that
// caught the signals first (its children stay quiet), and 128 + the signal as the exit status.
int stoppedStatus();
std::string signalName(int signal);  // "SIGSEGV"
