#include "platform/process_mark.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Field 22 of /proc/PID/stat, the start time in clock ticks since boot: a pid that has been
// given again belongs to a process that started later. False too for a process that has ended
// but is not yet reaped (state Z, or X while it goes): a zombie runs no more.
static bool startTimeOf(long pid, unsigned long long& start) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    FILE* file = std::fopen(path, "r");
    if (!file) return false;
    char line[1024];
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    if (!read) return false;
    // The command's name in brackets may hold spaces and brackets; the fields follow its last ')'.
    const char* field = std::strrchr(line, ')');
    if (!field || field[1] != ' ' || field[2] == 'Z' || field[2] == 'X') return false;
    for (int n = 2; n < 22 && field; ++n) field = std::strchr(field + 1, ' ');
    return field && std::sscanf(field + 1, "%llu", &start) == 1;
}

std::string processMark() {
    const long pid = getpid();
    unsigned long long start = 0;
    startTimeOf(pid, start);
    return std::to_string(pid) + "-" + std::to_string(start);
}

bool processMarkAlive(const std::string& mark) {
    long pid = 0;
    unsigned long long start = 0;
    char rest = 0;
    if (std::sscanf(mark.c_str(), "%ld-%llu%c", &pid, &start, &rest) != 2 || pid <= 0) return true;
    unsigned long long now = 0;
    return startTimeOf(pid, now) && now == start;
}
