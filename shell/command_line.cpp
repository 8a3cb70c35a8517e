#include "shell/command_line.h"

#include <cstdio>

// The build gives it from project() (CMakeLists.txt), the one place the version is written.
const char kDemoVersion[] = DEMO_VERSION;

void printVersion(const char* program) {
    std::printf("%s (demo) %s\nCopyright (c) 2026 the OpenGL demo's developers; MIT License.\n",
                program, kDemoVersion);
}

int reportUsageError(const char* program, const std::string& message) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program, message.c_str(), program);
    return 2;
}

std::string echoed(const std::string& argument) {
    if (argument.size() <= kEchoedBytes) return argument;
    size_t cut = kEchoedBytes;
    // A UTF-8 continuation byte (10xxxxxx) is not where a character starts.
    while (cut > 0 && (static_cast<unsigned char>(argument[cut]) & 0xC0) == 0x80) --cut;
    return argument.substr(0, cut) + "...";
}
