// The GLU routines the show calls, for Windows: glu32.dll there is another GLU (Microsoft's, or
// Wine's own), whose perspective matrix and mip-map levels differ from Linux's GLU in their last
// bits, and so do the frames. These are Linux's GLU, by the arithmetic of gles2/ (which
// glu_layer_test holds to it byte for byte), on the system's GL 1.1.
#include <GL/gl.h>
#include <GL/glu.h>

#include "glu/glu_math.h"
#include "glu/glu_mipmaps.h"

void APIENTRY gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    double m[16];
    // Multiplied on in double, as GLU does it; GL rounds it to its single precision.
    if (perspectiveMatrix(fovy, aspect, zNear, zFar, m)) glMultMatrixd(m);
}

int APIENTRY gluBuild2DMipmaps(GLenum target, GLint components, GLint width, GLint height,
                               GLenum format, GLenum type, const void* data) {
    return buildRgbMipmaps(target, components, width, height, format, type, data);
}

const GLubyte* APIENTRY gluErrorString(GLenum error) {
    const char* text = error == GLU_INVALID_ENUM    ? "invalid enumerant"
                       : error == GLU_INVALID_VALUE ? "invalid value"
                       : error == GL_NO_ERROR       ? "no error"
                                                    : nullptr;
    return reinterpret_cast<const GLubyte*>(text);
}
