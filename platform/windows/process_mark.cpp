// platform/process_mark.h on Windows: the process id and its creation time, in 100 ns units since
// 1601, which a later process that is given the same id cannot share.
#include "platform/process_mark.h"

#include <windows.h>

#include <cstdio>

static bool startTimeOf(DWORD pid, unsigned long long& start) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return false;
    FILETIME created, exited, kernel, user;
    const bool read = GetProcessTimes(process, &created, &exited, &kernel, &user) != 0;
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    start = (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    return read && running;
}

std::string processMark() {
    const DWORD pid = GetCurrentProcessId();
    unsigned long long start = 0;
    startTimeOf(pid, start);
    return std::to_string(pid) + "-" + std::to_string(start);
}

bool processMarkAlive(const std::string& mark) {
    unsigned long pid = 0;
    unsigned long long start = 0;
    char rest = 0;
    if (std::sscanf(mark.c_str(), "%lu-%llu%c", &pid, &start, &rest) != 2 || pid == 0) return true;
    unsigned long long now = 0;
    return startTimeOf(pid, now) && now == start;
}
