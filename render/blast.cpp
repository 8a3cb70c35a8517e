#include "render/blast.h"

uint32_t randomState = 1;

int nextRandom() { return 0; }
void blastLayer() {}
