/*
 * Writes the program's messages to stderr and turns a caught stop signal into a shell-style exit
 * status: SIGINT (2) gives 130.
 */
#include "tools/capture/stop_signal.h"

#include <cstdio>

static bool quiet;

void report(const std::string& message) {
    std::fprintf(stderr, "demo-capture: %s\n", message.c_str());
}

void keepStopsQuiet() {
    quiet = true;
}

int stoppedStatus() {
    if (!quiet) {
        std::fprintf(stderr, "demo-capture: interrupted by %s; nothing was written\n",
                     signalName(stopSignal()).c_str());
    }
    return 128 + stopSignal();
}
