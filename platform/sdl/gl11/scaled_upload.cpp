// What the system GLU sends for an RGB picture whose sides it scales, call for call: the version
// (proxy textures from GL 1.1 on), the size fitted with a proxy texture of level 1, the pixel-store
// state saved, the unpacking it wants, every level, and the saved state put back. The levels were
// made assuming the show's unpacking, which is GL's default and never changed.
#include "platform/scaled_upload.h"

#include <GL/gl.h>

#include <cstdlib>

bool uploadScaledAsGlu(const std::vector<MipLevel>& levels) {
    if (levels.empty()) return false;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version == nullptr || std::strtod(version, nullptr) < 1.1) return false;
    const MipLevel& base = levels[0];
    const GLsizei width1 = base.width > 1 ? base.width / 2 : base.width;
    const GLsizei height1 = base.height > 1 ? base.height / 2 : base.height;
    glTexImage2D(GL_PROXY_TEXTURE_2D, 1, 3, width1, height1, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    GLint fitted = 0;
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &fitted);
    if (fitted == 0) return false;  // GLU goes on halving; it asks again from the start

    static const GLenum kStoreModes[] = {
        GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS,
        GL_UNPACK_LSB_FIRST, GL_UNPACK_SWAP_BYTES, GL_PACK_ALIGNMENT,   GL_PACK_ROW_LENGTH,
        GL_PACK_SKIP_ROWS,   GL_PACK_SKIP_PIXELS,  GL_PACK_LSB_FIRST,   GL_PACK_SWAP_BYTES};
    GLint saved[sizeof kStoreModes / sizeof kStoreModes[0]];
    for (size_t i = 0; i < sizeof kStoreModes / sizeof kStoreModes[0]; ++i)
        glGetIntegerv(kStoreModes[i], &saved[i]);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    for (size_t i = 0; i < levels.size(); ++i) {
        const MipLevel& level = levels[i];
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), 3, level.width, level.height, 0, GL_RGB,
                     GL_UNSIGNED_BYTE, level.rgb.data());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, saved[0]);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, saved[2]);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, saved[3]);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, saved[1]);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, saved[5]);
    return true;
}
