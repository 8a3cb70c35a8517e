// Every swirl sets what it draws with: texturing on, its own blend factors with blending on, the
// depth test off, its colours and textures; the modelview matrix it finds is restored. It leaves
// texturing on, blending on with (DST_COLOR, ZERO), the depth test off, the overlay's texture
// bound and the colour fadeLevel grey (alpha 1).
#include "render/swirls.h"

#include <GL/gl.h>

#include "assets/textures.h"
#include "render/frame_state.h"
#include "render/overlay.h"
#include "render/screen_quad.h"

constexpr int kQuadsPerFan = 16;

// The members differ only in these fields.
struct SwirlMember {
    int pass1Slot;
    GLenum pass1Source, pass1Destination;  // blend factors of pass 1
    float red, green, blue;                // pass 1 colour, times fadeLevel
    int pass1Repeats;                      // times each pass 1 quad is sent
    int pass2Slot;
    bool addPass2;       // switch to (ONE, ONE) before pass 2; otherwise pass 1's factors stay
    bool recolourPass2;  // set the colour again before pass 2; otherwise pass 1's stays current
    bool turnY, turnZ;   // step rotation about y, then about z
    int overlaySlot;
    float overlayScaleX;
};

enum SwirlName { kGrey, kEmber, kBallCloud, kBallCloudRed, kBallMask3, kTexture00, kCloud };

static const SwirlMember swirlMembers[] = {
    // kGrey
    {kSlotRays, GL_ONE, GL_ONE, 0.12f, 0.12f, 0.12f, 1, kSlotFlame, false, true, true, true,
     kSlotRoundMask, kScreenScaleX},
    // kEmber
    {kSlotRays, GL_ONE, GL_ONE, 0.042f, 0.02f, 0.008f, 2, kSlotFlame, false, false, true, true,
     kSlotRoundMask, kScreenScaleX},
    // kBallCloud
    {kSlotBall, GL_DST_COLOR, GL_ZERO, 0.12f, 0.12f, 0.12f, 1, kSlotCloud, true, true, true, true,
     kSlotRoundMask, kScreenScaleX},
    // kBallCloudRed
    {kSlotBall, GL_DST_COLOR, GL_ZERO, 0.12f, 0.06f, 0.06f, 1, kSlotCloud, true, false, true, false,
     kSlotRoundMask, kScreenScaleX},
    // kBallMask3
    {kSlotBall, GL_ONE, GL_ONE, 0.012f, 0.012f, 0.012f, 1, kSlotSkin, false, false, true, false,
     kSlotBarMask, kNarrowScreenScaleX},
    // kTexture00
    {kSlotTiles, GL_ONE, GL_ONE, 0.042f, 0.042f, 0.042f, 1, kSlotFlame, false, false, false, true,
     kSlotRoundMask, kScreenScaleX},
    // kCloud
    {kSlotCloud, GL_ONE, GL_ONE, 0.042f, 0.042f, 0.042f, 1, kSlotSkin, false, false, false, true,
     kSlotRoundMask, kScreenScaleX},
};

static void setSwirlColour(const SwirlMember& member) {
    glColor3f(member.red * fadeLevel, member.green * fadeLevel, member.blue * fadeLevel);
}

// Quad k is drawn under k step rotations, so the fan opens as the step angle grows. The quad is
// skewed, not a rectangle: the picture is sheared across it. Its copies share one glBegin.
static const QuadCorners kFanQuad = {{-9.0f, -4.5f}, {-4.5f, 4.5f}, {4.5f, 9.0f}, {4.5f, -4.5f}};

static void drawFan(const SwirlMember& member, float stepAngle, int repeats) {
    for (int quad = 0; quad < kQuadsPerFan; ++quad) {
        if (member.turnY) glRotatef(stepAngle, 0.0f, 1.0f, 0.0f);
        if (member.turnZ) glRotatef(stepAngle, 0.0f, 0.0f, 1.0f);
        glBegin(GL_QUADS);
        for (int copy = 0; copy < repeats; ++copy) sendQuadCorners(kFanQuad);
        glEnd();
    }
}

// Both passes start from the identity: the camera the compositor applied has no effect here.
static void drawPass(const SwirlMember& member, int slot, float stepAngle, bool setColour,
                     int repeats) {
    glPushMatrix();
    bindSlot(slot);
    glLoadIdentity();
    glTranslatef(0.0f, -1.0f, -6.0f);
    if (setColour) setSwirlColour(member);
    drawFan(member, stepAngle, repeats);
    glPopMatrix();
}

static void drawSwirl(const SwirlMember& member) {
    glEnable(GL_TEXTURE_2D);
    glBlendFunc(member.pass1Source, member.pass1Destination);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    const float stepAngle = spinAngle * 0.1f;  // degrees, the same for both passes
    drawPass(member, member.pass1Slot, stepAngle, true, member.pass1Repeats);
    if (member.addPass2) glBlendFunc(GL_ONE, GL_ONE);
    drawPass(member, member.pass2Slot, stepAngle, member.recolourPass2, 1);
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    drawOverlay(member.overlaySlot, member.overlayScaleX, kScreenScaleY);
}

void swirlGrey() {
    drawSwirl(swirlMembers[kGrey]);
}
void emberLayer() {
    drawSwirl(swirlMembers[kEmber]);
}
void swirlBallCloud() {
    drawSwirl(swirlMembers[kBallCloud]);
}
void swirlBallCloudRed() {
    drawSwirl(swirlMembers[kBallCloudRed]);
}
void swirlBallMask3() {
    drawSwirl(swirlMembers[kBallMask3]);
}
void swirlTexture00() {
    drawSwirl(swirlMembers[kTexture00]);
}
void swirlCloud() {
    drawSwirl(swirlMembers[kCloud]);
}
