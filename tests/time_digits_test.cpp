// The dark frame of a move: black over the whole client, the time it goes to in grey segment
// digits in the middle, whatever the run-up behind it left set (its 1 x 1 scissor, blending,
// texturing, the depth test).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "gl_context.h"
#include "render/time_digits.h"

class TimeDigits : public GlContextTest {
protected:
    // Lit pixels of the text drawn over a run-up's state, and the rows they lie in.
    int drawLit(const char* text, int& lowest, int& highest) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 1, 1);
        glViewport(0, 0, 1, 1);
        glEnable(GL_BLEND);
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_TEXTURE_2D);
        glClearColor(0.5f, 0.5f, 0.5f, 0.0f);
        glColor4f(0.0f, 0.0f, 0.0f, 0.0f);
        drawTimeDigits(text, 800, 600);
        std::vector<uint8_t> rgb(800 * 600 * 3);
        glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        int lit = 0;
        lowest = 600;
        highest = -1;
        for (int y = 0; y < 600; ++y) {
            for (int x = 0; x < 800; ++x) {
                const uint8_t* p = &rgb[(static_cast<size_t>(y) * 800 + x) * 3];
                if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
                EXPECT_TRUE(p[0] == p[1] && p[1] == p[2] && p[0] > 100)
                    << text << ": pixel " << x << "," << y << " is neither black nor the grey";
                ++lit;
                lowest = std::min(lowest, y);
                highest = std::max(highest, y);
            }
        }
        return lit;
    }
};

TEST_F(TimeDigits, TheTimeIsDrawnInTheMiddleOfABlackFrame) {
    int lowest = 0, highest = 0;
    const int eight = drawLit("8", lowest, highest);
    // A text line an eighth of the height, centred: rows 262 to 337.
    EXPECT_GE(lowest, 260);
    EXPECT_LE(highest, 340);
    EXPECT_GT(highest - lowest, 60);
    const int one = drawLit("1", lowest, highest);
    // Seven segments against two: 0.3696 against 0.12 of a cell's square units.
    ASSERT_GT(one, 0);
    EXPECT_NEAR(static_cast<double>(eight) / one, 0.3696 / 0.12, 0.2);
    const int time = drawLit("1:40.0", lowest, highest);
    // 1, 4, 0 and 0 (18 segments) and three marks of 0.0144 each.
    EXPECT_NEAR(static_cast<double>(time) / eight, 1.0392 / 0.3696, 0.1);
    EXPECT_EQ(drawLit("", lowest, highest), 0) << "no text: black only";
}
