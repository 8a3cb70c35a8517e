// shell/command_line.h: what the command lines of demo, demo-capture and demo-assets share: the
// version they print, and the two lines a usage error gives. Before anything else starts; main
// thread.
#pragma once

#include <string>

extern const char kDemoVersion[];  // project()'s version in CMakeLists.txt, "1.0.0"

// "PROGRAM (demo) VERSION" and the copyright line on stdout, for --version.
void printVersion(const char* program);
// "PROGRAM: MESSAGE" and "Try 'PROGRAM --help'." on stderr; returns 2, a usage error's status.
int reportUsageError(const char* program, const std::string& message);
// An argument as a message quotes it: at most kEchoedBytes, cut on a character's start, with
// "..." after what was cut.
constexpr size_t kEchoedBytes = 60;
std::string echoed(const std::string& argument);
