// tools/capture/child_process.h: work run in a forked copy of this process, so that every show
// starts from the process's first state. Fork only from a process with no GL context and no
// threads of its own.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

pid_t startChild(const std::function<int()>& body);  // the child exits with body's result
int waitChild(pid_t child);  // its exit status, or 128 + the signal that ended it
// startChild and waitChild in one, reading the child's stdout into output.
int runChild(const std::function<int()>& body, std::string& output);
