#include "render/overlay.h"

Strobe strobe1 = {1.0f, 0};
Strobe strobe2 = {1.0f, 0};

void drawOverlay(int, float, float) {}
void drawStrobe() {}
void drawStrobe2() {}
void advanceStrobe1(Strobe&, float) {}
void advanceStrobe2(Strobe&, float) {}
