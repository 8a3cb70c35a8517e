/*
 * Reads time and sleeps through SDL.
 */
#include "platform/clock.h"

#include <SDL.h>

// Wraps after about 49 days.
uint32_t clockMs() {
    return SDL_GetTicks();
}

void sleepMs(uint32_t ms) {
    SDL_Delay(ms);
}
