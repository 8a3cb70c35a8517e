// render/blast.h: scene 8's random-sized sprites and their random source.
#pragma once

#include <cstdint>

// What the blast carries from frame to frame.
struct BlastState {
    uint32_t randomState = 1;  // the random source's state; only nextRandom advances it
};
extern BlastState blastState;  // written only by nextRandom and resetBlastState

void resetBlastState();  // the random source back at the show's start

int nextRandom();   // 0..32767, the C runtime's linear congruential sequence
void blastLayer();  // 40 draws from nextRandom per call
