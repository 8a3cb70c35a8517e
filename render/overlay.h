// render/overlay.h: the full-view picture overlay that ends each layer, and the two strobes
// that multiply the finished frame by a pulsing grey.
#pragma once

struct Strobe {
    float level;  // grey the frame is multiplied by, 0.3 .. 1
    int rising;   // 0 falling, 1 rising
};

// What the strobes carry from frame to frame.
struct OverlayState {
    Strobe strobe1 = {1.0f, 0};  // drawn by drawStrobe, the last layer of every scene
    Strobe strobe2 = {1.0f, 0};  // drawn by drawStrobe2, scene 8 only
};
extern OverlayState overlayState;  // written only by the strobes and resetOverlayState

void resetOverlayState();  // both strobes back to the show's start: level 1, falling

// A textured quad on the screen plane (kScreenDepth) in grey fadeLevel; blends with the caller's
// factors.
void drawOverlay(int slot, float scaleX, float scaleY);
void drawStrobe();   // leaves blend (DST_COLOR, ZERO) on, texturing on, colour strobe1's grey
void drawStrobe2();  // the same with strobe2, after drawStrobe in scene 8
void advanceStrobe1(Strobe& strobe, float step);  // one call's fall/turn/rise, step = frameStep
void advanceStrobe2(Strobe& strobe, float step);
