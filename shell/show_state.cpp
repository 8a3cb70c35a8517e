/*
 * Copies the show's globals and the GL state a frame inherits into one ShowState, and writes such
 * a record back. saveShowState and restoreShowState go through the same fields, each ending with
 * its GL half, so a field added to the record needs a line in both, and in keepMoment, which
 * copies field by field too. Both halves talk to GL directly and need a current context.
 */
#include "shell/show_state.h"

#include <GL/gl.h>

#include <cstring>

#include "render/frame_state.h"
#include "shell/loop.h"
#include "shell/show_step.h"
#include "shell/timeline.h"

static void saveGlState(GlShowState& gl) {
    gl.blend = glIsEnabled(GL_BLEND) == GL_TRUE;
    gl.depthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    gl.texture2D = glIsEnabled(GL_TEXTURE_2D) == GL_TRUE;
    GLint value = 0;
    glGetIntegerv(GL_BLEND_SRC, &value);
    gl.blendSource = static_cast<uint32_t>(value);
    glGetIntegerv(GL_BLEND_DST, &value);
    gl.blendDestination = static_cast<uint32_t>(value);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    gl.boundTexture = static_cast<uint32_t>(value);
    glGetIntegerv(GL_MATRIX_MODE, &value);
    gl.matrixMode = static_cast<uint32_t>(value);
    glGetFloatv(GL_CURRENT_COLOR, gl.colour);
    glGetFloatv(GL_CURRENT_NORMAL, gl.normal);
    // GL answers this query with four floats while the record keeps only s and t; reading straight
    // into gl.texCoord would write past its end.
    GLfloat texCoord[4];
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, texCoord);
    std::memcpy(gl.texCoord, texCoord, sizeof gl.texCoord);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, gl.clearColour);
    glGetFloatv(GL_MODELVIEW_MATRIX, gl.modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, gl.projection);
}

static void setCapability(GLenum cap, bool on) {
    if (on) {
        glEnable(cap);
    } else {
        glDisable(cap);
    }
}

static void restoreGlState(const GlShowState& gl) {
    setCapability(GL_BLEND, gl.blend);
    setCapability(GL_DEPTH_TEST, gl.depthTest);
    setCapability(GL_TEXTURE_2D, gl.texture2D);
    glBlendFunc(gl.blendSource, gl.blendDestination);
    // Takes a GL texture name: momentAtOrBefore has already turned a kept moment's slot number
    // back into one.
    glBindTexture(GL_TEXTURE_2D, gl.boundTexture);
    glColor4f(gl.colour[0], gl.colour[1], gl.colour[2], gl.colour[3]);
    glNormal3fv(gl.normal);
    glTexCoord2f(gl.texCoord[0], gl.texCoord[1]);
    glClearColor(gl.clearColour[0], gl.clearColour[1], gl.clearColour[2], gl.clearColour[3]);
    // glLoadMatrixf replaces the top of whichever stack the mode selects, so each matrix is loaded
    // under its own mode and the saved mode goes in last.
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(gl.projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(gl.modelview);
    glMatrixMode(gl.matrixMode);
}

void saveShowState(ShowState& state) {
    state.sceneId = sceneId;
    state.fadeLevel = fadeLevel;
    state.spinAngle = spinAngle;
    state.frameStep = frameStep;
    state.overlay = overlayState;
    state.tower = towerState;
    state.objects = objectsState;
    state.blast = blastState;
    state.showFinished = showFinished;
    state.lastFrameTime = lastFrameTime;
    state.framesRun = headlessFrame;
    saveGlState(state.gl);
}

void restoreShowState(const ShowState& state) {
    sceneId = state.sceneId;
    fadeLevel = state.fadeLevel;
    spinAngle = state.spinAngle;
    frameStep = state.frameStep;
    overlayState = state.overlay;
    towerState = state.tower;
    objectsState = state.objects;
    blastState = state.blast;
    showFinished = state.showFinished;
    lastFrameTime = state.lastFrameTime;
    // A moment kept by keepMoment carries 0 here, so continueShowSeek sets headlessFrame itself
    // once the run-up is done.
    headlessFrame = state.framesRun;
    restoreGlState(state.gl);
}
