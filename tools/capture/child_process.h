// tools/capture/child_process.h: work run in a forked copy of this process, so that every show
// starts from the process's first state. Fork only from a process with no GL context and no
// threads of its own. A child dies with its parent (SIGKILL), however the parent ends.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

pid_t startChild(const std::function<int()>& body);  // the child exits with body's result
// Waits for all of children; once a stop signal has been caught, sends them stopWith, and
// SIGKILL to any still there a second later. statuses[i] is waitpid's status of children[i].
void waitChildren(const std::vector<pid_t>& children, int stopWith, std::vector<int>& statuses);
int exitStatusOf(int waitStatus);         // the exit code, or 128 + the signal that ended it
std::string describeEnd(int waitStatus);  // "exit status 3", "was killed by SIGSEGV"
int waitChild(pid_t child);               // exitStatusOf, stopping it with SIGTERM if asked
// startChild and waitChild in one, reading the child's stdout into output.
int runChild(const std::function<int()>& body, std::string& output);
