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

uint32_t randomState = 1;

constexpr int kSpritesPerPass = 10;

int nextRandom() {
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int>((randomState >> 16) & 0x7FFFu);
}

static void drawSprite() {
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-0.41666666f, -2.5f, 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-0.41666666f, 2.5f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(0.41666666f, 2.5f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(0.41666666f, -2.5f, 0.0f);
    glEnd();
}

// Both passes start from this base; each sprite's scale compounds on the ones before it.
static void loadSpriteBase() {
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -20.24f);
    glScalef(14.3f, 1.7f, 1.0f);
}

void blastLayer() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);

    loadSpriteBase();
    for (int sprite = 0; sprite < kSpritesPerPass; ++sprite) {
        glColor3f(fadeLevel * 0.1f, fadeLevel * 0.1f, fadeLevel * 0.1f);
        nextRandom();  // drawn only to advance the sequence
        const int k = nextRandom() % 9;
        const float s = k * 0.1f - 0.5f + 1.0f;
        glScalef(s, s, 1.0f);
        glBindTexture(GL_TEXTURE_2D, textureIds[10]);
        drawSprite();
    }
    glPopMatrix();

    loadSpriteBase();
    for (int sprite = 0; sprite < kSpritesPerPass; ++sprite) {
        glColor3f(fadeLevel * 0.04f, fadeLevel * 0.04f, fadeLevel * 0.04f);
        const float t = (nextRandom() % 9) * 0.1f;
        const float u = (nextRandom() % 4) + t - 0.5f;
        glScalef(u + 1.0f, 1.0f - 0.1f * u, 1.0f);
        glBindTexture(GL_TEXTURE_2D, textureIds[16]);
        drawSprite();
    }
    glPopMatrix();

    glDisable(GL_DEPTH_TEST);
    drawOverlay(15, 12.3f, 1.0f);
}
