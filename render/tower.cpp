// Scene 1, drawn twice per frame. inherits: the outer transform the compositor built on the
// camera (only the meshes use it) and the modelview matrix as the current matrix; it sets every
// other state it draws with. leaves: blending off with (ONE, ONE), depth test on, texturing on,
// colour fadeLevel grey, slot 4 bound, the column's matrix, the stack depth as found.
#include "render/tower.h"

#include <GL/gl.h>

#include "assets/meshes.h"
#include "assets/textures.h"
#include "render/frame_state.h"
#include "render/mesh_draw.h"
#include "render/overlay.h"
#include "render/screen_quad.h"

TowerState towerState;

void resetTowerState() {
    towerState = TowerState{};
}

static const QuadCorners kSwirlQuad = {{-3.0f, -1.5f}, {-1.5f, 1.5f}, {1.5f, 3.0f}, {1.5f, -1.5f}};
static const QuadCorners kColumnQuad = {{-1.5f, -1.5f}, {-1.5f, 1.5f}, {1.5f, 1.5f}, {1.5f, -1.5f}};

// Fixed to the screen; each quad is turned once more than the one before.
static void drawSwirl() {
    glPushMatrix();
    bindSlot(kSlotRings);
    const float a = spinAngle * 0.1f;
    glLoadIdentity();
    glTranslatef(-1.0f, -1.0f, -6.0f);
    grey(fadeLevel * 0.02f);
    for (int n = 0; n < 16; ++n) {
        glRotatef(a, 1.0f, 0.0f, 0.0f);
        glRotatef(a, 0.0f, 1.0f, 0.0f);
        drawQuad(kSwirlQuad);
    }
    glPopMatrix();
}

// The tower and its two satellites, in the outer transform.
static void drawTower() {
    glScalef(0.01f, 0.01f, 0.01f);
    grey(fadeLevel * 0.27f);
    bindSlot(kSlotSkin);
    drawMeshSetSolid(setObj1);

    glPushMatrix();
    glTranslatef(-1.0f, 0.0f, 7.0f);
    glRotatef(-spinAngle, 1.0f, 0.0f, 0.0f);
    // Two turns about y, not one of twice the angle: the look is this satellite spinning about y
    // at twice the rate it tumbles about x, and it is kept as two calls because one rotation by
    // -2 spinAngle rounds differently in the last bits of the matrix.
    glRotatef(-spinAngle, 0.0f, 1.0f, 0.0f);
    glRotatef(-spinAngle, 0.0f, 1.0f, 0.0f);
    bindSlot(kSlotFlame);
    drawMeshSetSolid(setObj2);
    glPopMatrix();

    glPushMatrix();
    glTranslatef(-1.0f, 0.0f, 7.0f);
    glScalef(5.0f, 5.0f, 5.0f);
    grey(fadeLevel * 0.01f);
    glRotatef(spinAngle, 1.0f, 0.0f, 0.0f);
    bindSlot(kSlotFlame);
    drawMeshSetSolid(setObj2);
    glPopMatrix();
}

// Fixed to the screen at the height scrollOffset had on entry; advances it by one call's step.
// The matrix is left as the last quad's.
static void drawColumn() {
    bindSlot(kSlotColumn);
    glLoadIdentity();
    glScalef(0.5f, 1.3f, 1.0f);
    glTranslatef(5.5f, 0.0f, -6.0f);
    glTranslatef(0.0f, towerState.scrollOffset, 0.0f);
    const float advanced = towerState.scrollOffset + 0.04f;
    towerState.scrollOffset = advanced > 9.0f ? 2.0f : advanced;
    grey(0.1f);  // not scaled by fadeLevel: the column shows from the first frame
    float d = -2.0f;
    for (int k = 0; k < 26; ++k) {
        glTranslatef(0.0f, d, 0.0f);
        d += spinAngle * 0.1f;
        drawQuad(kColumnQuad);
    }
}

void towerLayer() {
    // Added to the frame, drawn over everything: the depth test stays off until the end.
    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);

    drawSwirl();

    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    drawOverlay(kSlotRoundMask, kScreenScaleX, kScreenScaleY);

    glBlendFunc(GL_ONE, GL_ONE);
    drawTower();
    drawColumn();

    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    grey(fadeLevel);
}
