// platform/clock.h: the system's millisecond clock. Any thread.
#pragma once

#include <cstdint>

uint32_t clockMs();  // milliseconds since start-up; wraps modulo 2^32
