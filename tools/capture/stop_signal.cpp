#include "tools/capture/stop_signal.h"

#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <cstdio>

static volatile sig_atomic_t caughtSignal;
static pid_t catchingProcess;

static void noteStop(int signal) {
    if (caughtSignal == 0) caughtSignal = signal;
}

void catchStopSignals() {
    catchingProcess = getpid();
    struct sigaction action = {};
    action.sa_handler = noteStop;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking call returns EINTR, though every wait here also polls.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int stopSignal() {
    return caughtSignal;
}

int stoppedStatus() {
    if (getpid() == catchingProcess) {
        std::fprintf(stderr, "demo-capture: interrupted by %s; nothing was written\n",
                     signalName(caughtSignal).c_str());
    }
    return 128 + caughtSignal;
}

std::string signalName(int signal) {
    const char* abbreviation = sigabbrev_np(signal);
    return abbreviation ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
}
