// The GLES 2 layer's own GLU arithmetic against the system's GLU, in a real GL 1.1 context: the
// perspective matrix gluPerspective multiplies on, and every mip level gluBuild2DMipmaps uploads,
// byte for byte, for the pictures' shapes (those GLU scales among them).
#include <GL/glu.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "glu/glu_math.h"
#include "glu/mip_levels.h"

#include "gl_context.h"

class LayerGlu : public GlContextTest {};

TEST_F(LayerGlu, PerspectiveMatrixIsGlusInSinglePrecision) {
    const struct {
        double fovy, aspect, zNear, zFar;
        bool applies;
    } cases[] = {
        {45.0, 800.0 / 600.0, static_cast<double>(0.1f), 100.0, true},  // the show's
        {45.0, 800.0 / 1.0, static_cast<double>(0.1f), 100.0, true},
        {90.0, 0.5, 1.0, 2.0, true},
        {10.0, 3.0, 0.001, 1000.0, true},
        {45.0, 1.0, 5.0, 5.0, false},  // no depth range
        {0.0, 1.0, 1.0, 10.0, false},  // no field of view
        {45.0, 0.0, 1.0, 10.0, false},
    };
    for (const auto& c : cases) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(c.fovy, c.aspect, c.zNear, c.zFar);
        GLfloat want[16];
        glGetFloatv(GL_PROJECTION_MATRIX, want);
        double m[16];
        const bool applies = perspectiveMatrix(c.fovy, c.aspect, c.zNear, c.zFar, m);
        const std::string which = "gluPerspective(" + std::to_string(c.fovy) + ", " +
                                  std::to_string(c.aspect) + ", " + std::to_string(c.zNear) + ", " +
                                  std::to_string(c.zFar) + ")";
        EXPECT_EQ(applies, c.applies) << which;
        for (int i = 0; i < 16; ++i) {
            const GLfloat got = applies ? static_cast<GLfloat>(m[i]) : (i % 5 == 0 ? 1.0f : 0.0f);
            EXPECT_EQ(got, want[i]) << which << ": element " << i;
        }
    }
}

TEST_F(LayerGlu, MipLevelsAreGlusByteForByte) {
    // The show's scaled shapes (faces 198 x 250, title 400 x 150) and its power-of-two one;
    // shapes that scale up, down and both ways; a row, and a column whose level 1 is one row.
    // Left out, as GLU's own faults the show never meets: a column of more than one row at
    // level 1 (GLU uploads its 3-byte rows as if padded to 4: 1 x 8 and 2 x 4 come out skewed), and
    // a side that keeps its length while the other scales (6 x 2 comes out with a black last row).
    const struct {
        int width, height;
    } shapes[] = {{198, 250}, {400, 150}, {256, 256}, {5, 3}, {6, 6}, {11, 3},
                  {3, 11},    {12, 3},    {64, 16},   {1, 1}, {8, 1}, {1, 2}};
    std::mt19937 random(15);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    for (const auto& shape : shapes) {
        const std::string which =
            std::to_string(shape.width) + " x " + std::to_string(shape.height);
        std::vector<uint8_t> picture((shape.width * 3 + 3) / 4 * 4 * shape.height);
        for (uint8_t& byte : picture) byte = static_cast<uint8_t>(random());
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        ASSERT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, 3, shape.width, shape.height, GL_RGB,
                                    GL_UNSIGNED_BYTE, picture.data()),
                  0)
            << which;
        const std::vector<MipLevel> levels =
            buildMipLevels(shape.width, shape.height, picture.data(), maxSize);
        GLint glLevels = 0;
        for (GLint width = 1; width > 0; ++glLevels) {
            glGetTexLevelParameteriv(GL_TEXTURE_2D, glLevels + 1, GL_TEXTURE_WIDTH, &width);
        }
        EXPECT_EQ(static_cast<GLint>(levels.size()), glLevels) << which;
        for (size_t level = 0; level < levels.size(); ++level) {
            const MipLevel& l = levels[level];
            GLint width = 0, height = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
            EXPECT_EQ(l.width, width) << which << ", level " << level;
            EXPECT_EQ(l.height, height) << which << ", level " << level;
            if (l.width != width || l.height != height) break;
            // Read back in rows padded to 4 bytes, the layout the levels are in.
            std::vector<uint8_t> got(l.rgb.size());
            glGetTexImage(GL_TEXTURE_2D, level, GL_RGB, GL_UNSIGNED_BYTE, got.data());
            const size_t row = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
            int differing = 0;
            for (int y = 0; y < height; ++y) {
                differing += std::memcmp(&got[y * row], &l.rgb[y * row], width * 3) != 0;
            }
            EXPECT_EQ(differing, 0) << which << ", level " << level << ": rows that differ";
        }
        glDeleteTextures(1, &texture);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
