// The layer's array draws kept in ES buffers: a later glDrawElements from the same addresses
// must draw what the arrays hold at that call, as GL reads them, whatever the client changed in
// place meanwhile, and must upload nothing when nothing changed. Drawn on the layer over a real
// GLES 2 context and read back with glReadPixels.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gles2/layer.h"
#include "platform/offscreen.h"

namespace {

constexpr int kSide = 64;

// Two rectangles in clip space (the matrices stay the identity): corners 0-3 cover the left half
// of the view, 4-7 the right half.
struct Arrays {
    GLfloat positions[8 * 3] = {-1, -1, 0, 0, -1, 0, 0, 1, 0, -1, 1, 0,
                                0,  -1, 0, 1, -1, 0, 1, 1, 0, 0,  1, 0};
    GLuint corners[6] = {0, 1, 2, 0, 2, 3};
    GLfloat colour[3] = {1, 1, 1};
};

struct Pixel {
    GLubyte r, g, b;
};

Pixel pixelAt(int x, int y) {
    GLubyte rgb[4] = {};  // one pixel, its row padded to 4
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    return {rgb[0], rgb[1], rgb[2]};
}

// Clears, draws the arrays' six corners, and returns the bytes the layer uploaded for it.
uint64_t drawArrays(const Arrays& arrays, const GLfloat* positions, size_t cornerCount = 6) {
    LayerCounts before, after;
    readLayerCounts(before);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(arrays.colour[0], arrays.colour[1], arrays.colour[2]);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cornerCount), GL_UNSIGNED_INT,
                   arrays.corners);
    glDisableClientState(GL_VERTEX_ARRAY);
    readLayerCounts(after);
    EXPECT_EQ(after.drawCalls, before.drawCalls + 1);
    return after.uploadBytes - before.uploadBytes;
}

std::string describe(const Pixel& p) {
    return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
}

}  // namespace

TEST(Gles2Arrays, ALaterDrawFromTheSameArraysDrawsWhatTheyHoldThen) {
    const struct {
        const char* name;
        void (*change)(Arrays&);
        Pixel left, right;
        bool uploads;  // the second draw sends vertex data again
    } cases[] = {
        {"nothing changed: the kept buffers are drawn, nothing uploaded",
         [](Arrays&) {},
         {255, 255, 255},
         {0, 0, 0},
         false},
        {"the current colour changed: it applies, nothing uploaded",
         [](Arrays& a) { a.colour[1] = a.colour[2] = 0; },
         {255, 0, 0},
         {0, 0, 0},
         false},
        {"a position moved in place",
         [](Arrays& a) {
             for (int corner = 0; corner < 4; ++corner) a.positions[corner * 3] += 1.0f;
         },
         {0, 0, 0},
         {255, 255, 255},
         true},
        {"the indices changed in place to the right rectangle's corners",
         [](Arrays& a) {
             const GLuint right[6] = {4, 5, 6, 4, 6, 7};
             std::memcpy(a.corners, right, sizeof right);
         },
         {0, 0, 0},
         {255, 255, 255},
         true},
    };
    for (const auto& c : cases) {
        std::string error;
        ASSERT_TRUE(createOffscreenContext(kSide, kSide, error)) << error;
        Arrays arrays;
        EXPECT_GT(drawArrays(arrays, arrays.positions), 0u) << c.name << ": the first draw";
        c.change(arrays);
        const uint64_t uploaded = drawArrays(arrays, arrays.positions);
        const Pixel left = pixelAt(kSide / 4, kSide / 2);
        const Pixel right = pixelAt(3 * kSide / 4, kSide / 2);
        destroyOffscreenContext();
        EXPECT_EQ(describe(left), describe(c.left)) << c.name << ": the left half";
        EXPECT_EQ(describe(right), describe(c.right)) << c.name << ": the right half";
        EXPECT_EQ(uploaded > 0, c.uploads) << c.name << ": " << uploaded << " bytes uploaded";
    }
}

// ES 2's 16-bit indices reach 65,536 corners; a mesh that uses a corner past them is read
// into the stream buffer on every draw instead, and still drawn.
TEST(Gles2Arrays, AMeshPastSixteenBitIndicesIsStillDrawn) {
    std::string error;
    ASSERT_TRUE(createOffscreenContext(kSide, kSide, error)) << error;
    constexpr size_t kFirst = 70000;  // the right rectangle's corners sit from here
    Arrays arrays;
    std::vector<GLfloat> positions((kFirst + 4) * 3, 0.0f);
    std::memcpy(&positions[kFirst * 3], arrays.positions + 4 * 3, 4 * 3 * sizeof(GLfloat));
    const GLuint right[6] = {kFirst, kFirst + 1, kFirst + 2, kFirst, kFirst + 2, kFirst + 3};
    std::memcpy(arrays.corners, right, sizeof right);
    const uint64_t first = drawArrays(arrays, positions.data());
    const uint64_t second = drawArrays(arrays, positions.data());
    const Pixel left = pixelAt(kSide / 4, kSide / 2);
    const Pixel lit = pixelAt(3 * kSide / 4, kSide / 2);
    destroyOffscreenContext();
    EXPECT_EQ(describe(left), "0,0,0");
    EXPECT_EQ(describe(lit), "255,255,255");
    EXPECT_GT(first, 0u);
    EXPECT_EQ(second, first) << "streamed again, the same bytes";
}

// A glBegin/glEnd batch as large as a mesh's wire loop: sent again unchanged it draws from what
// was kept; any change of its vertices draws the change.
TEST(Gles2Arrays, ALargeBatchSentAgainDrawsWhatWasSentThisTime) {
    const struct {
        const char* name;
        GLfloat shift;     // of the lit triangle's x, the second time
        GLfloat green;     // the colour's green, the second time
        bool eachOwnGrey;  // every vertex sent in a colour of its own, both times
        Pixel left, right;
        bool uploads;
    } cases[] = {
        {"the same vertices again", 0, 1, false, {255, 255, 255}, {0, 0, 0}, false},
        {"the same vertices in another colour", 0, 0, false, {255, 0, 255}, {0, 0, 0}, false},
        {"the triangle moved to the right half", 1, 1, false, {0, 0, 0}, {255, 255, 255}, true},
        {"vertices of many colours are streamed", 0, 1, true, {255, 255, 255}, {0, 0, 0}, true},
    };
    for (const auto& c : cases) {
        std::string error;
        ASSERT_TRUE(createOffscreenContext(kSide, kSide, error)) << error;
        uint64_t uploaded = 0;
        for (int time = 0; time < 2; ++time) {
            const GLfloat shift = time == 0 ? 0 : c.shift;
            LayerCounts before, after;
            readLayerCounts(before);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glColor3f(1, time == 0 ? 1 : c.green, 1);
            glBegin(GL_TRIANGLES);
            // One triangle over the left half (or the right), then degenerate ones at a corner.
            glVertex3f(-1 + shift, -1, 0);
            glVertex3f(0 + shift, -1, 0);
            glVertex3f(-1 + shift, 1, 0);
            for (int v = 3; v < 1200; ++v) {
                if (c.eachOwnGrey) glColor3f(1, 1 - v / 4096.0f, 1);
                glVertex3f(-1, -1, 0);
            }
            glEnd();
            readLayerCounts(after);
            uploaded = after.uploadBytes - before.uploadBytes;
            if (time == 0) {
                EXPECT_GT(uploaded, 0u) << c.name << ": the first time";
            }
        }
        const Pixel left = pixelAt(kSide / 4, kSide / 2 - 8);
        const Pixel right = pixelAt(3 * kSide / 4 - 12, kSide / 2 - 8);
        destroyOffscreenContext();
        EXPECT_EQ(describe(left), describe(c.left)) << c.name << ": the left half";
        EXPECT_EQ(describe(right), describe(c.right)) << c.name << ": the right half";
        EXPECT_EQ(uploaded > 0, c.uploads) << c.name << ": " << uploaded << " bytes uploaded";
    }
}
