// The GLU routines of include/GL/glu.h on the layer: the numbers come from glu_math.cpp and
// mip_levels.cpp.
#include <GL/glu.h>

#include "gles2/glu_math.h"
#include "gles2/layer.h"
#include "gles2/mip_levels.h"

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    double m[16];
    // On a refused argument the current matrix stays as it was. Otherwise the product lands on
    // whichever matrix glMatrixMode last selected, so the caller has to choose the projection
    // first.
    if (!perspectiveMatrix(fovy, aspect, zNear, zFar, m)) return;
    // GL keeps single precision: the matrix is rounded before it is multiplied on.
    GLfloat f[16];
    for (int i = 0; i < 16; ++i) f[i] = static_cast<GLfloat>(m[i]);
    multiplyCurrentMatrix(f);
}

GLint gluBuild2DMipmaps(GLenum target, GLint components, GLint width, GLint height, GLenum format,
                        GLenum type, const void* data) {
    // All arguments are checked before any GL call, so a rejected picture uploads nothing. Sizes
    // are tested first: a zero width with a wrong format reports GLU_INVALID_VALUE.
    if (width < 1 || height < 1 || components != 3) return static_cast<GLint>(GLU_INVALID_VALUE);
    if (target != GL_TEXTURE_2D || format != GL_RGB || type != GL_UNSIGNED_BYTE) {
        return static_cast<GLint>(GLU_INVALID_ENUM);
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // A 6 x 3 picture becomes 8 x 4, 4 x 2, 2 x 1 and 1 x 1, uploaded as levels 0 to 3 of the
    // bound texture, if maxSize is at least 8.
    const std::vector<MipLevel> levels =
        buildMipLevels(width, height, static_cast<const uint8_t*>(data), maxSize);
    for (size_t level = 0; level < levels.size(); ++level) {
        const MipLevel& l = levels[level];
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 3, l.width, l.height, 0, GL_RGB,
                     GL_UNSIGNED_BYTE, l.rgb.data());
    }
    return 0;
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
            // Any other code gives null, so callers must test the result before printing it.
            return nullptr;
    }
    return reinterpret_cast<const GLubyte*>(text);
}
