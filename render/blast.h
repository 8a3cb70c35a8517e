// render/blast.h: scene 8's random-sized sprites and their random source.
#pragma once

#include <cstdint>

extern uint32_t randomState;  // 1 at start; only nextRandom changes it

int nextRandom();   // 0..32767, the C runtime's linear congruential sequence
void blastLayer();  // 40 draws from nextRandom per call
