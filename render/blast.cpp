// The blast inherits texturing (on since the render set-up, and again after every strobe) and the
// depth test, which it uses before turning it off: in the show's very first frame the set-up
// left it on, so with GL_LESS and every sprite in one plane only the first sprite at each pixel
// survives; from the second frame on all sprites add up. It leaves blending on with (ONE, ONE),
// the depth test off, the colour fadeLevel grey (alpha 1), slot 15 bound and the modelview
// matrix as found.
#include "render/blast.h"

#include <GL/gl.h>

#include "assets/textures.h"
#include "render/frame_state.h"
#include "render/overlay.h"
#include "render/screen_quad.h"

BlastState blastState;

void resetBlastState() {
    blastState = BlastState{};
}

constexpr int kSpritesPerPass = 10;

int nextRandom() {
    uint32_t& state = blastState.randomState;
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
}

static const QuadCorners kSpriteQuad = {
    {-0.41666666f, -2.5f}, {-0.41666666f, 2.5f}, {0.41666666f, 2.5f}, {0.41666666f, -2.5f}};

void blastLayer() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);

    // Both passes start from the screen plane; each sprite's scale compounds on the ones before.
    pushScreenBase(kScreenScaleX, kScreenScaleY);
    for (int sprite = 0; sprite < kSpritesPerPass; ++sprite) {
        grey(fadeLevel * 0.1f);
        nextRandom();  // drawn only to advance the sequence
        const int k = nextRandom() % 9;
        const float s = k * 0.1f - 0.5f + 1.0f;
        glScalef(s, s, 1.0f);
        bindSlot(kSlotBlast);
        drawQuad(kSpriteQuad);
    }
    glPopMatrix();

    pushScreenBase(kScreenScaleX, kScreenScaleY);
    for (int sprite = 0; sprite < kSpritesPerPass; ++sprite) {
        grey(fadeLevel * 0.04f);
        const float t = (nextRandom() % 9) * 0.1f;
        const float u = (nextRandom() % 4) + t - 0.5f;
        glScalef(u + 1.0f, 1.0f - 0.1f * u, 1.0f);
        bindSlot(kSlotStreak);
        drawQuad(kSpriteQuad);
    }
    glPopMatrix();

    glDisable(GL_DEPTH_TEST);
    drawOverlay(kSlotTitle, kNarrowScreenScaleX, 1.0f);
}
