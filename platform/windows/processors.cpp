// platform/processors.h on Windows: DEMO_PROCESSORS, else the process's affinity mask (start
// /affinity narrows it).
#include "platform/processors.h"

#include <windows.h>

#include <algorithm>
#include <bitset>
#include <thread>

int usableProcessors() {
    if (const int setting = processorsSetting()) return setting;
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<int>(std::bitset<sizeof process * 8>(process).count());
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}
