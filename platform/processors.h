// platform/processors.h: how many processors this process may run on. Any thread.
#pragma once

// The affinity mask's count where the system has one (taskset narrows it), else what the
// standard library reports; at least 1.
int usableProcessors();
