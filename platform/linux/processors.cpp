// platform/processors.h on Linux: DEMO_PROCESSORS, else the affinity mask (taskset narrows it).
#include "platform/processors.h"

#include <sched.h>

#include <algorithm>
#include <thread>

int usableProcessors() {
    if (const int setting = processorsSetting()) return setting;
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return std::max(1, CPU_COUNT(&allowed));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}
