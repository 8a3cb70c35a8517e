/*
 * Immediate-mode helpers that set the matrix, texture and colour first, then send quads that pick
 * up whatever is current.
 */
#include "render/screen_quad.h"

#include <GL/gl.h>

#include <cassert>

#include "assets/textures.h"

void sendQuadCorners(const QuadCorners& corners) {
    // Each glVertex3f takes the texture coordinate current at that moment, so the coordinate must
    // come first.
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(corners[0][0], corners[0][1], 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(corners[1][0], corners[1][1], 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(corners[2][0], corners[2][1], 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(corners[3][0], corners[3][1], 0.0f);
}

void drawQuad(const QuadCorners& corners) {
    glBegin(GL_QUADS);
    sendQuadCorners(corners);
    glEnd();
}

void bindSlot(int slot) {
    assert(slot >= 0 && slot < kTextureSlotCount);
    glBindTexture(GL_TEXTURE_2D, textureIds[slot]);
}

void grey(float level) {
    glColor3f(level, level, level);
}

void pushScreenBase(float scaleX, float scaleY) {
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, kScreenDepth);
    // Scaling after the translation leaves the depth unscaled; x 0.9166667 at scaleX 14.3 lands
    // near 13.1.
    glScalef(scaleX, scaleY, 1.0f);
}
