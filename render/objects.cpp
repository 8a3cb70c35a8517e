// The mesh layers of scenes 2, 7 and 9, each called once per frame after the camera step.
//
// mirrorLayer inherits: the camera matrix (the ember layer before it puts back what it changes).
//   leaves: blending off with (DST_COLOR, ZERO), depth test on, texturing on, colour white,
//   slot 5 bound (the overlay's), the camera times its mesh transform.
// wireLayer inherits: the camera matrix; the depth test, off since the last ember layer; and
//   the colour, the last strobe's grey, which its solid pass draws with.
//   leaves: blending on with (ONE, ONE), the depth test as found, texturing on, colour fadeLevel
//   grey, slot 9 bound (the overlay's), the camera times its enlarged mesh transform.
// faceLayer inherits: only the modelview matrix as the current matrix.
//   leaves: blending off with (DST_COLOR, ZERO), depth test on, texturing on, colour fadeLevel
//   grey, slot 14 bound (the overlay's), its mesh transform.
// None of them changes the depth of the matrix stack.
#include "render/objects.h"

#include <GL/gl.h>

#include "assets/meshes.h"
#include "assets/textures.h"
#include "render/frame_state.h"
#include "render/mesh_draw.h"
#include "render/overlay.h"
#include "render/screen_quad.h"

ObjectsState objectsState;

void resetObjectsState() {
    objectsState = ObjectsState{};
}

static const QuadCorners kBackdropQuad = {
    {-1.5f, -1.5f}, {-1.5f, 1.5f}, {1.5f, 1.5f}, {1.5f, -1.5f}};

void mirrorLayer() {
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    grey(fadeLevel * 0.1f);

    glRotatef(spinAngle, 1.0f, 0.0f, 0.0f);
    glRotatef(spinAngle, 0.0f, 1.0f, 0.0f);
    glRotatef(spinAngle, 0.0f, 0.0f, 1.0f);
    glScalef(0.05f, 0.05f, 0.05f);
    bindSlot(kSlotSkin);
    drawMeshSetSolid(setObj3);
    // The mirror image: same colour, texture and blending, turned over on top of the first.
    glRotatef(180.0f, 1.0f, 0.0f, 0.0f);
    drawMeshSetSolid(setObj3);

    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    drawOverlay(kSlotRoundMask, kScreenScaleX, kScreenScaleY);

    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    grey(1.0f);
}

void wireLayer() {
    // Neither the depth test nor the colour is set here: both are inherited on purpose.
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);

    glTranslatef(2.0f, 0.0f, -7.0f);
    glRotatef(-spinAngle, 1.0f, 0.0f, 0.0f);
    glRotatef(-spinAngle, 0.0f, 1.0f, 0.0f);
    glScalef(0.05f, 0.05f, 0.05f);
    bindSlot(kSlotFlame);
    drawMeshSetSolid(setObj2);

    grey(fadeLevel);
    glScalef(1.8f, 1.8f, 1.8f);
    // Still textured with slot 2: the lines send no texture coordinate, so they all show the
    // texel of the last corner the solid pass sent.
    drawMeshSetWire(setObj2);

    drawOverlay(kSlotStars, kScreenScaleX, kScreenScaleY);  // added: the blend is still (ONE, ONE)
}

// One more call on the current picture; every third call moves on to the next face, after the
// last back to the first.
static void advanceFlipBook() {
    ObjectsState& book = objectsState;
    book.faceFrameCounter = book.faceFrameCounter + 1;
    if (book.faceFrameCounter > 2) {
        book.faceTexture = book.faceTexture + 1;
        if (book.faceTexture > kSlotLastFace) book.faceTexture = kSlotFirstFace;
        book.faceFrameCounter = 0;
    }
}

void faceLayer() {
    grey(fadeLevel * 0.72f);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);

    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -20.0f);
    glRotatef(-170.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(spinAngle, 0.0f, 0.0f, 1.0f);
    glScalef(0.2f, 0.2f, 0.2f);
    advanceFlipBook();
    bindSlot(objectsState.faceTexture);
    drawMeshSetSolid(setBla);

    // The backdrop, opaque and depth-tested: it shows only around the face. 10 behind the screen
    // plane and as wide as the overlays both ways, it fills the view however far it turns.
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, kScreenDepth - 10.0f);
    glScalef(kScreenScaleX, kScreenScaleX, 1.0f);
    glRotatef(-spinAngle, 0.0f, 0.0f, 1.0f);
    glColor4f(fadeLevel, fadeLevel, fadeLevel, 1.0f);
    bindSlot(kSlotSkin);
    drawQuad(kBackdropQuad);
    glPopMatrix();

    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    drawOverlay(kSlotStripeMask, kScreenScaleX, kScreenScaleY);

    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    grey(fadeLevel);
}
