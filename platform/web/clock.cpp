// The clock of platform/clock.h on the page: the page's own high-resolution clock.
#include "platform/clock.h"

#include <emscripten.h>

uint32_t clockMs() {
    return static_cast<uint32_t>(static_cast<uint64_t>(emscripten_get_now()));
}

// The browser paces the page: its frames come from requestAnimationFrame.
void sleepMs(uint32_t) {}
