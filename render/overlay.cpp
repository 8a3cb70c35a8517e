// The overlay inherits everything but its colour, matrix and texture: the caller's blend factors
// and blending, depth test and texturing. It leaves the colour fadeLevel grey (alpha 1) and the
// slot's texture bound.
// The strobes inherit the depth test, which they never touch, and the texture binding. They leave
// blending on with (DST_COLOR, ZERO), texturing on and the colour at the grey they drew with, which
// is what the next frame's first layer starts from.
#include "render/overlay.h"

#include <GL/gl.h>

#include <cassert>

#include "assets/textures.h"
#include "render/frame_state.h"
#include "render/screen_quad.h"

OverlayState overlayState;

void resetOverlayState() {
    overlayState = OverlayState{};
}

// The two strobes differ only in these; "below" and "above" are strict.
struct StrobeRule {
    float fallFloor;   // falls while the level is above this
    float fallFactor;  // per unit of frameStep
    float turnBelow;   // turns to rising when the level is below this
    float turnValue;   // level set on turning
    float riseFactor;  // per unit of frameStep; turns to falling above 1, at 1
};

constexpr StrobeRule kStrobe1Rule = {0.6f, 0.16666667f, 0.6f, 0.6f, 0.16666667f};
constexpr StrobeRule kStrobe2Rule = {0.3f, 0.16666667f, 0.6f, 0.3f, 0.33333334f};

// A level that lands exactly on the fall floor or on 1 satisfies neither comparison and stays
// there for good; the first strobe stops pulsing that way.
static void advanceStrobe(Strobe& strobe, float step, const StrobeRule& rule) {
    if (!strobe.rising) {
        if (strobe.level > rule.fallFloor) strobe.level -= step * rule.fallFactor;
        if (!(strobe.level < rule.turnBelow)) return;
        // The turning call also takes its first rising step.
        strobe.level = rule.turnValue;
        strobe.rising = 1;
    }
    if (strobe.level < 1.0f) strobe.level += step * rule.riseFactor;
    if (strobe.level > 1.0f) {
        strobe.level = 1.0f;
        strobe.rising = 0;
    }
}

void advanceStrobe1(Strobe& strobe, float step) {
    advanceStrobe(strobe, step, kStrobe1Rule);
}
void advanceStrobe2(Strobe& strobe, float step) {
    advanceStrobe(strobe, step, kStrobe2Rule);
}

// t is 0 on the upper edge: pictures are stored top row first.
static const QuadCorners kOverlayQuad = {
    {-0.9166667f, -5.5f}, {-0.9166667f, 5.5f}, {0.9166667f, 5.5f}, {0.9166667f, -5.5f}};

void drawOverlay(int slot, float scaleX, float scaleY) {
    assert(slot >= 0 && slot < kTextureSlotCount);
    pushScreenBase(scaleX, scaleY);
    grey(fadeLevel);
    bindSlot(slot);
    drawQuad(kOverlayQuad);
    glPopMatrix();
}

// Multiplies the whole view by the strobe's grey: the quad reaches 78.65 by 9.35 on the screen
// plane, which the view crosses at about 11.2 by 8.4.
static void drawStrobeQuad(Strobe& strobe, void (*advance)(Strobe&, float)) {
    pushScreenBase(kScreenScaleX, kScreenScaleY);
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glDisable(GL_TEXTURE_2D);
    advance(strobe, frameStep);
    grey(strobe.level);
    glBegin(GL_QUADS);
    glVertex3f(-5.5f, -5.5f, 0.0f);
    glVertex3f(-5.5f, 5.5f, 0.0f);
    glVertex3f(5.5f, 5.5f, 0.0f);
    glVertex3f(5.5f, -5.5f, 0.0f);
    glEnd();
    glEnable(GL_TEXTURE_2D);
    glPopMatrix();
}

void drawStrobe() {
    drawStrobeQuad(overlayState.strobe1, advanceStrobe1);
}
void drawStrobe2() {
    drawStrobeQuad(overlayState.strobe2, advanceStrobe2);
}
