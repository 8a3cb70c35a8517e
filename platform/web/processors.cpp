// platform/processors.h on the page, which has no affinity mask: DEMO_PROCESSORS, else what the
// standard library reports.
#include "platform/processors.h"

#include <algorithm>
#include <thread>

int usableProcessors() {
    if (const int setting = processorsSetting()) return setting;
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}
