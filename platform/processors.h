// platform/processors.h: how many processors this process may run on. Any thread.
#pragma once

#include <cstdlib>

// DEMO_PROCESSORS when it holds a count from 1 to 4096 (the tests set it, so that a capture
// splits into the jobs they ask for on any machine); else the affinity mask's count where the
// system has one (taskset narrows it), else what the standard library reports; at least 1.
int usableProcessors();

// The count DEMO_PROCESSORS holds, or 0 when it holds none; for usableProcessors alone.
inline int processorsSetting() {
    const char* text = std::getenv("DEMO_PROCESSORS");
    if (!text) return 0;
    char* end = nullptr;
    const long count = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && count >= 1 && count <= 4096 ? static_cast<int>(count) : 0;
}
