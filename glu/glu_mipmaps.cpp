/*
 * Checks the arguments, has buildMipLevels compute the whole chain in memory, then uploads it
 * level by level to the bound 2D texture.
 */
#include "glu/glu_mipmaps.h"

#include <GL/glu.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "glu/mip_levels.h"

GLint buildRgbMipmaps(GLenum target, GLint components, GLint width, GLint height, GLenum format,
                      GLenum type, const void* data) {
    // Tested before the enums, so a call wrong in both ways returns GLU_INVALID_VALUE.
    if (width < 1 || height < 1 || components != 3) return static_cast<GLint>(GLU_INVALID_VALUE);
    if (target != GL_TEXTURE_2D || format != GL_RGB || type != GL_UNSIGNED_BYTE) {
        return static_cast<GLint>(GLU_INVALID_ENUM);
    }
    // Should the query write nothing, this 0 makes buildMipLevels halve the base down to 1 x 1.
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
