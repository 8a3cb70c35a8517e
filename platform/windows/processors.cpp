// platform/processors.h on Windows: the process's affinity mask (start /affinity narrows it).
#include "platform/processors.h"

#include <windows.h>

#include <algorithm>
#include <bitset>
#include <thread>

int usableProcessors() {
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<int>(std::bitset<sizeof process * 8>(process).count());
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}
