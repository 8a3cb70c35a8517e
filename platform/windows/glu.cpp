// The GLU routines the show calls, for Windows: glu32.dll there is another GLU (Microsoft's, or
// Wine's own), whose perspective matrix and mip-map levels differ from Linux's GLU in their last
// bits, and so do the frames. These are Linux's GLU, by the arithmetic of gles2/ (which
// glu_layer_test holds to it byte for byte), on the system's GL 1.1.
#include <GL/gl.h>
#include <GL/glu.h>

#include "gles2/glu_math.h"
#include "gles2/mip_levels.h"

void APIENTRY gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    double m[16];
    // Multiplied on in double, as GLU does it; GL rounds it to its single precision.
    if (perspectiveMatrix(fovy, aspect, zNear, zFar, m)) glMultMatrixd(m);
}

int APIENTRY gluBuild2DMipmaps(GLenum target, GLint components, GLint width, GLint height,
                               GLenum format, GLenum type, const void* data) {
    if (width < 1 || height < 1 || components != 3) return GLU_INVALID_VALUE;
    if (target != GL_TEXTURE_2D || format != GL_RGB || type != GL_UNSIGNED_BYTE)
        return GLU_INVALID_ENUM;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    const std::vector<MipLevel> levels =
        buildMipLevels(width, height, static_cast<const uint8_t*>(data), maxSize);
    // Rows padded to 4 bytes: GL's default unpack alignment, which the show never changes.
    for (size_t level = 0; level < levels.size(); ++level) {
        const MipLevel& l = levels[level];
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 3, l.width, l.height, 0, GL_RGB,
                     GL_UNSIGNED_BYTE, l.rgb.data());
    }
    return 0;
}

const GLubyte* APIENTRY gluErrorString(GLenum error) {
    const char* text = error == GLU_INVALID_ENUM    ? "invalid enumerant"
                       : error == GLU_INVALID_VALUE ? "invalid value"
                       : error == GL_NO_ERROR       ? "no error"
                                                    : nullptr;
    return reinterpret_cast<const GLubyte*>(text);
}
