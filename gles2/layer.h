// gles2/layer.h: the GL 1.1 subset of include/GL/gl.h over OpenGL ES 2. The state logic is plain
// C++ over the entry-point table of es2_api.h, on the thread that owns the ES context.
#pragma once

#include <GL/gl.h>

#include <string>

#include "gles2/es2_api.h"

// With a fresh ES 2 context current: fills the table, builds the shaders and the vertex buffer,
// and puts every GL 1.1 state of the layer at GL's initial values. error says what failed.
bool startGles2Layer(GetProcAddress getProcAddress, std::string& error);
// With the same context still current: frees the shaders and the buffer, and empties the table
// of ES entry points.
void stopGles2Layer();

// Multiplies the current matrix by m (column-major) on the right, as glMultMatrixf would.
void multiplyCurrentMatrix(const GLfloat (&m)[16]);

// What glGet would report for the state the layer keeps itself, for tests.
constexpr int kMatrixStackDepth = 32;  // both stacks, as Mesa's GL reports them
struct LayerState {
    GLfloat colour[4];
    GLfloat normal[3];
    GLfloat texCoord[4];
    GLfloat modelview[16];  // column-major
    GLfloat projection[16];
    int modelviewDepth;  // 1 .. kMatrixStackDepth
    int projectionDepth;
    GLenum matrixMode;
    bool blend, depthTest, texture2D;
    GLenum blendSource, blendDestination, depthFunc;
    GLenum error;  // the oldest error since the last read, then cleared, as glGetError does
};
void readLayerState(LayerState& state);
