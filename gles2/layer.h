// gles2/layer.h: the GL 1.1 subset of include/GL/gl.h over OpenGL ES 2. The state logic is plain
// C++ over the entry-point table of es2_api.h, on the thread that owns the ES context.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <string>

#include "gles2/es2_api.h"

// With a fresh ES 2 context current: fills the table, builds the shaders and the vertex buffer,
// and puts every GL 1.1 state of the layer at GL's initial values. error says what failed.
bool startGles2Layer(GetProcAddress getProcAddress, std::string& error);
// With the same context still current: frees the shaders and the buffer, and empties the table
// of ES entry points.
void stopGles2Layer();

// The arrays of a glDrawElements stay in ES buffers after the call, keyed by the addresses of
// the indices and the client arrays. Every later call with those addresses compares the bytes
// it reads (indices, and the arrays up to the largest index) with the copy kept, and uploads
// again when one differs: a client may change or free its arrays at any time, and the cost of
// a mesh that never changes is that comparison rather than an upload. A glBegin/glEnd batch of a
// thousand vertices or more in one colour (a wire loop through a whole mesh) is kept by its
// content the same way: compared whole with what was kept, never assumed.

// What the layer has sent to ES since it started; per frame by difference.
struct LayerCounts {
    uint64_t drawCalls;    // glDrawArrays and glDrawElements
    uint64_t uploadBytes;  // vertex and index data, and texture pictures
};
void readLayerCounts(LayerCounts& counts);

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
