// platform/linux/helper_process.h: this program's own binary started again as a helper of its
// own (the display-mode guardian, the error box). Main thread.
#pragma once

#include <sys/types.h>

// Starts /proc/self/exe with argv (argv[0] its name), null-terminated: the running binary itself,
// wherever it was installed, even if its file was replaced since. In a process group of its own,
// so that a signal to the demo's group (a terminal's Ctrl-C or hang-up, timeout(1)) reaches the
// demo alone; no signal blocked, SIGHUP, SIGINT, SIGTERM and SIGPIPE at their defaults; standard
// input and output /dev/null, standard error the demo's. 0, or the error number.
int startHelperProcess(char* const argv[], pid_t& pid);
