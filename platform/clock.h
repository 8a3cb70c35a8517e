// platform/clock.h: the system's millisecond clock. Any thread.
#pragma once

#include <cstdint>

uint32_t clockMs();  // milliseconds since start-up; wraps modulo 2^32
void sleepMs(
    uint32_t ms);  // gives the processor back for about that long; the web page returns at once
