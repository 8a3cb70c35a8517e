// The GLU routines of include/GL/glu.h on the layer: the numbers come from glu/glu_math.cpp and
// glu/mip_levels.cpp.
#include <GL/glu.h>

#include "gles2/layer.h"
#include "glu/glu_math.h"
#include "glu/glu_mipmaps.h"

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    double m[16];
    if (!perspectiveMatrix(fovy, aspect, zNear, zFar, m)) return;
    // GL keeps single precision: the matrix is rounded before it is multiplied on.
    GLfloat f[16];
    for (int i = 0; i < 16; ++i) f[i] = static_cast<GLfloat>(m[i]);
    multiplyCurrentMatrix(f);
}

GLint gluBuild2DMipmaps(GLenum target, GLint components, GLint width, GLint height, GLenum format,
                        GLenum type, const void* data) {
    return buildRgbMipmaps(target, components, width, height, format, type, data);
}

const GLubyte* gluErrorString(GLenum error) {
    const char* text = nullptr;
    switch (error) {
        case GL_NO_ERROR:
            text = "no error";
            break;
        case GLU_INVALID_ENUM:
            text = "invalid enumerant";
            break;
        case GLU_INVALID_VALUE:
            text = "invalid value";
            break;
        case GLU_OUT_OF_MEMORY:
            text = "out of memory";
            break;
        default:
            return nullptr;
    }
    return reinterpret_cast<const GLubyte*>(text);
}
