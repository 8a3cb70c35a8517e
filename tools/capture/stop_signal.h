// tools/capture/stop_signal.h: what demo-capture says on stderr, and what it says and returns
// once a stop was caught (platform/child_process.h catches them); the long loops poll
// stopSignal() and unwind.
#pragma once

#include <string>

#include "platform/child_process.h"

void report(const std::string& message);  // "demo-capture: MESSAGE" on stderr

// In a copy started by another demo-capture: its stops stay quiet, for the first process says so.
void keepStopsQuiet();
// "demo-capture: interrupted by SIGINT; nothing was written" on stderr, from the first process
// only, and 128 + the signal as the exit status.
int stoppedStatus();
