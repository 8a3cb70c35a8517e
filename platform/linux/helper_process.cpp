/*
 * Starts the running binary again with posix_spawn, its process group, signals and standard
 * streams set before the new program begins.
 */
#include "platform/linux/helper_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>

#include <initializer_list>

extern char** environ;

int startHelperProcess(char* const argv[], pid_t& pid) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 makes the child's pid its group id, so kill(-pid) reaches the whole group.
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int signalNumber : {SIGHUP, SIGINT, SIGTERM, SIGPIPE}) sigaddset(&defaults, signalNumber);
    // Blocked and ignored signals would otherwise carry over the exec.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Without its flag, an attribute set above has no effect.
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The error number is the return value, not errno.
    const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return spawned;
}
