/*
 * Takes the first processor count that an ordered list of sources yields.
 */
#include "platform/processors.h"

#include <sched.h>

#include <algorithm>
#include <thread>

int usableProcessors() {
    if (const int setting = processorsSetting()) return setting;
#if defined(__linux__)
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return std::max(1, CPU_COUNT(&allowed));
#endif
    // hardware_concurrency may return 0 for unknown.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}
