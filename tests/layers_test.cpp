// The GL state every layer leaves for the next, the mesh layers' and whole scenes' included; then
// for the overlay, the strobes, the swirl family and the blast: the quads each sends (captured in
// feedback mode), the strobe and random sequences, and a few pixels where a wrong factor or slot
// would show.
#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "assets/textures.h"
#include "gl_context.h"
#include "render/blast.h"
#include "render/frame_state.h"
#include "render/objects.h"
#include "render/overlay.h"
#include "render/scene.h"
#include "render/swirls.h"
#include "render/tower.h"

static void uploadPicture(int slot, int width, int height, const uint8_t* rgb) {
    glBindTexture(GL_TEXTURE_2D, textureIds[slot]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
}

// Fills every slot with a 1 x 1 picture of one colour; slots not listed are black.
struct SlotColour {
    int slot;
    uint8_t rgb[3];
};
static void fillSlots(std::initializer_list<SlotColour> colours) {
    glGenTextures(kTextureSlotCount, textureIds);
    for (int slot = 0; slot < kTextureSlotCount; ++slot) {
        uint8_t rgb[3] = {0, 0, 0};
        for (const SlotColour& c : colours) {
            if (c.slot == slot) std::copy(c.rgb, c.rgb + 3, rgb);
        }
        uploadPicture(slot, 1, 1, rgb);
    }
}

struct Pixel {
    int r, g, b;
};
static Pixel readPixel(int x, int y) {
    uint8_t rgba[4];
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}
static std::string describe(Pixel p) {
    std::ostringstream out;
    out << "(" << p.r << ", " << p.g << ", " << p.b << ")";
    return out.str();
}
static bool near(Pixel got, Pixel expected, int tolerance) {
    return std::abs(got.r - expected.r) <= tolerance && std::abs(got.g - expected.g) <= tolerance &&
           std::abs(got.b - expected.b) <= tolerance;
}

// The swirl members as the design gives them; the feedback and pixel tests both read this.
struct SwirlCase {
    const char* name;
    void (*layer)();
    int pass1Slot, pass2Slot, overlaySlot;
    bool multiplyPass1;
    float colour[3];  // both passes draw with it
    int pass1Repeats;
    bool turnY, turnZ;
    double overlayScaleX;
};
// clang-format off
static const SwirlCase swirlCases[] = {
    {"swirlGrey",         swirlGrey,          6, 2,  5, false, {0.12f, 0.12f, 0.12f},    1, true,  true,  14.3},
    {"emberLayer",        emberLayer,         6, 2,  5, false, {0.042f, 0.02f, 0.008f},  2, true,  true,  14.3},
    {"swirlBallCloud",    swirlBallCloud,     7, 8,  5, true,  {0.12f, 0.12f, 0.12f},    1, true,  true,  14.3},
    {"swirlBallCloudRed", swirlBallCloudRed,  7, 8,  5, true,  {0.12f, 0.06f, 0.06f},    1, true,  false, 14.3},
    {"swirlBallMask3",    swirlBallMask3,     7, 0, 17, false, {0.012f, 0.012f, 0.012f}, 1, true,  false, 12.3},
    {"swirlTexture00",    swirlTexture00,    18, 2,  5, false, {0.042f, 0.042f, 0.042f}, 1, false, true,  14.3},
    {"swirlCloud",        swirlCloud,         8, 0,  5, false, {0.042f, 0.042f, 0.042f}, 1, false, true,  14.3},
};
// clang-format on

// ---------------------------------------------------------------------------------------------
// State left behind

// A layer alone starts from a foreign state below, a whole scene from the initial GL state.
// Either way the modelview matrix must come out as it went in: the foreign translation by
// (1, 2, 3) one push deep, or the scene's straight camera, (0, 0, -5), at the bottom. The mesh
// layers, and the scenes they are in, move the matrix they find and leave only the stack depth.
// The flipped foreign start has blending on and the depth test off, for the layers that must
// switch both the other way, and for the one that inherits its depth test.
enum class Start { kForeign, kFlipped, kInitial };

struct StateCase {
    const char* name;
    void (*run)();
    Start start;
    bool blend;
    GLenum source, destination;
    bool depthTest, texturing;
    float grey;       // current colour (grey, grey, grey, 1)
    int boundSlot;    // slot whose texture is bound, or -1 for the foreign texture
    bool matrixKept;  // false: a mesh layer's transform is left on the camera; not compared
};

// The foreign start: the opposite of what the layers set, wherever a layer might wrongly touch it.
constexpr float kForeignColour[4] = {0.25f, 0.5f, 0.75f, 0.5f};

static void drawTestOverlay() {
    drawOverlay(3, 14.3f, 1.7f);
}
template <int scene>
static void renderScene() {
    sceneId = scene;
    renderFrame();
}

// Run with fadeLevel 0.5, the strobes at 0.8 and 0.7 and frameStep 0, so the grey tells who
// set the colour last.
// clang-format off
static const StateCase stateCases[] = {
    //                                                        blend  source        destination             depth  tex    grey  slot  matrix
    {"drawOverlay",       drawTestOverlay,   Start::kForeign, false, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true,  false, 0.5f,  3, true},
    {"drawStrobe",        drawStrobe,        Start::kForeign, true,  GL_DST_COLOR, GL_ZERO,                true,  true,  0.8f, -1, true},
    {"drawStrobe2",       drawStrobe2,       Start::kForeign, true,  GL_DST_COLOR, GL_ZERO,                true,  true,  0.7f, -1, true},
    {"swirlGrey",         swirlGrey,         Start::kForeign, true,  GL_DST_COLOR, GL_ZERO,                false, true,  0.5f,  5, true},
    {"emberLayer",        emberLayer,        Start::kForeign, true,  GL_DST_COLOR, GL_ZERO,                false, true,  0.5f,  5, true},
    {"swirlBallCloud",    swirlBallCloud,    Start::kForeign, true,  GL_DST_COLOR, GL_ZERO,                false, true,  0.5f,  5, true},
    {"swirlBallCloudRed", swirlBallCloudRed, Start::kForeign, true,  GL_DST_COLOR, GL_ZERO,                false, true,  0.5f,  5, true},
    {"swirlBallMask3",    swirlBallMask3,    Start::kForeign, true,  GL_DST_COLOR, GL_ZERO,                false, true,  0.5f, 17, true},
    {"swirlTexture00",    swirlTexture00,    Start::kForeign, true,  GL_DST_COLOR, GL_ZERO,                false, true,  0.5f,  5, true},
    {"swirlCloud",        swirlCloud,        Start::kForeign, true,  GL_DST_COLOR, GL_ZERO,                false, true,  0.5f,  5, true},
    {"blastLayer",        blastLayer,        Start::kForeign, true,  GL_ONE,       GL_ONE,                 false, false, 0.5f, 15, true},
    // The mesh layers with empty sets: the state changes happen without any mesh.
    {"towerLayer",        towerLayer,        Start::kFlipped, false, GL_ONE,       GL_ONE,                 true,  true,  0.5f,  4, false},
    {"mirrorLayer",       mirrorLayer,       Start::kFlipped, false, GL_DST_COLOR, GL_ZERO,                true,  true,  1.0f,  5, false},
    {"wireLayer",         wireLayer,         Start::kForeign, true,  GL_ONE,       GL_ONE,                 true,  true,  0.5f,  9, false},
    {"wireLayerDepthOff", wireLayer,         Start::kFlipped, true,  GL_ONE,       GL_ONE,                 false, true,  0.5f,  9, false},
    {"faceLayer",         faceLayer,         Start::kFlipped, false, GL_DST_COLOR, GL_ZERO,                true,  true,  0.5f, 14, false},
    {"scene3",            renderScene<3>,    Start::kInitial, true,  GL_DST_COLOR, GL_ZERO,                false, true,  0.8f,  5, true},
    {"scene4",            renderScene<4>,    Start::kInitial, true,  GL_DST_COLOR, GL_ZERO,                false, true,  0.8f, 17, true},
    {"scene5",            renderScene<5>,    Start::kInitial, true,  GL_DST_COLOR, GL_ZERO,                false, true,  0.8f,  5, true},
    {"scene6",            renderScene<6>,    Start::kInitial, true,  GL_DST_COLOR, GL_ZERO,                false, true,  0.8f,  5, true},
    {"scene8",            renderScene<8>,    Start::kInitial, true,  GL_DST_COLOR, GL_ZERO,                false, true,  0.7f, 15, true},
    {"scene10",           renderScene<10>,   Start::kInitial, true,  GL_DST_COLOR, GL_ZERO,                false, true,  0.8f,  5, true},
    {"scene11",           renderScene<11>,   Start::kInitial, true,  GL_DST_COLOR, GL_ZERO,                false, true,  0.8f,  5, true},
    // Whole scenes with mesh layers, through their real neighbours (the ember layer and the
    // strobe): the strobe's state on top, the depth test as the last layer that set it left it.
    {"scene1",            renderScene<1>,    Start::kInitial, true,  GL_DST_COLOR, GL_ZERO,                true,  true,  0.8f,  4, false},
    {"scene2",            renderScene<2>,    Start::kInitial, true,  GL_DST_COLOR, GL_ZERO,                true,  true,  0.8f,  5, false},
    {"scene7",            renderScene<7>,    Start::kInitial, true,  GL_DST_COLOR, GL_ZERO,                false, true,  0.8f,  5, false},
    {"scene9",            renderScene<9>,    Start::kInitial, true,  GL_DST_COLOR, GL_ZERO,                false, true,  0.8f,  5, false},
};
// clang-format on

void PrintTo(const StateCase& c, std::ostream* out) {
    *out << c.name;
}

class LayerState : public GlContextTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(LayerState, LeavesWhatTheNextLayerInherits) {
    const StateCase& c = GetParam();
    rewindShowState();
    fadeLevel = 0.5f;
    overlayState.strobe1 = {0.8f, 1};
    overlayState.strobe2 = {0.7f, 1};
    glGenTextures(kTextureSlotCount, textureIds);
    GLuint foreignTexture;
    glGenTextures(1, &foreignTexture);
    const bool foreign = c.start != Start::kInitial;
    if (foreign) {
        const bool flipped = c.start == Start::kFlipped;
        flipped ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        flipped ? glDisable(GL_DEPTH_TEST) : glEnable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);
        glColor4fv(kForeignColour);
        glBindTexture(GL_TEXTURE_2D, foreignTexture);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glTranslatef(1.0f, 2.0f, 3.0f);
    } else {
        setInitialGlState(800, 600);
    }

    c.run();

    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(glIsEnabled(GL_BLEND), c.blend ? GL_TRUE : GL_FALSE) << "blending";
    GLint source, destination;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(source, static_cast<GLint>(c.source));
    EXPECT_EQ(destination, static_cast<GLint>(c.destination));
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), c.depthTest ? GL_TRUE : GL_FALSE) << "depth test";
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), c.texturing ? GL_TRUE : GL_FALSE) << "texturing";

    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    const float expected[4] = {c.grey, c.grey, c.grey, 1.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(colour[i], expected[i], 1e-6) << "colour channel " << i;
    }

    GLint bound;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound),
              c.boundSlot < 0 ? foreignTexture : textureIds[c.boundSlot]);

    GLint depth, mode;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, foreign ? 2 : 1);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    if (!c.matrixKept) return;
    GLfloat matrix[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
    const float translation[3] = {foreign ? 1.0f : 0.0f, foreign ? 2.0f : 0.0f,
                                  foreign ? 3.0f : -5.0f};
    for (int i = 0; i < 16; ++i) {
        const float identity = (i % 5 == 0) ? 1.0f : 0.0f;
        EXPECT_EQ(matrix[i], i >= 12 && i < 15 ? translation[i - 12] : identity)
            << "modelview element " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Layers, LayerState, ::testing::ValuesIn(stateCases),
                         [](const ::testing::TestParamInfo<StateCase>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------------------------
// The quads each layer sends, captured in feedback mode under an orthographic view wide enough
// that nothing is clipped, and compared with the design's geometry.

// Column-major like GL; each step multiplies on the right, as glTranslatef and friends do.
struct Matrix {
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
static Matrix times(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + row] * b.m[col * 4 + k];
            r.m[col * 4 + row] = sum;
        }
    }
    return r;
}
static Matrix translated(const Matrix& a, double x, double y, double z) {
    Matrix t;
    t.m[12] = x;
    t.m[13] = y;
    t.m[14] = z;
    return times(a, t);
}
static Matrix scaled(const Matrix& a, double x, double y, double z) {
    Matrix s;
    s.m[0] = x;
    s.m[5] = y;
    s.m[10] = z;
    return times(a, s);
}
// glRotatef's matrix for a unit axis.
static Matrix rotated(const Matrix& a, double degrees, double x, double y, double z) {
    const double r = degrees * M_PI / 180.0, c = std::cos(r), s = std::sin(r);
    Matrix t;
    const double axis[3] = {x, y, z};
    for (int col = 0; col < 3; ++col) {
        for (int row = 0; row < 3; ++row) {
            double v = axis[row] * axis[col] * (1 - c) + (row == col ? c : 0);
            // Off the diagonal, the sine times the third axis, signed as in glRotate's page.
            const int k = 3 - row - col;
            if (row != col) v += ((col - row + 3) % 3 == 1 ? -1 : 1) * axis[k] * s;
            t.m[col * 4 + row] = v;
        }
    }
    return times(a, t);
}

struct SentQuad {
    double corner[4][3];  // eye coordinates
    double colour[4];
    double texCoord[4][2];
};

// Every textured quad of these layers maps the picture the same way: t is 0 on the upper edge.
constexpr double kPictureTexCoords[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};

static SentQuad placeQuad(const Matrix& m, const double corners[4][2], double r, double g,
                          double b) {
    SentQuad q;
    for (int i = 0; i < 4; ++i) {
        const double x = corners[i][0], y = corners[i][1];
        for (int axis = 0; axis < 3; ++axis) {
            q.corner[i][axis] = m.m[axis] * x + m.m[4 + axis] * y + m.m[12 + axis];
        }
        q.texCoord[i][0] = kPictureTexCoords[i][0];
        q.texCoord[i][1] = kPictureTexCoords[i][1];
    }
    q.colour[0] = r;
    q.colour[1] = g;
    q.colour[2] = b;
    q.colour[3] = 1.0;
    return q;
}

constexpr double kOverlayCorners[4][2] = {
    {-0.9166667, -5.5}, {-0.9166667, 5.5}, {0.9166667, 5.5}, {0.9166667, -5.5}};
constexpr double kStrobeCorners[4][2] = {{-5.5, -5.5}, {-5.5, 5.5}, {5.5, 5.5}, {5.5, -5.5}};
constexpr double kSwirlCorners[4][2] = {{-9, -4.5}, {-4.5, 4.5}, {4.5, 9}, {4.5, -4.5}};
constexpr double kSpriteCorners[4][2] = {
    {-0.41666666, -2.5}, {-0.41666666, 2.5}, {0.41666666, 2.5}, {0.41666666, -2.5}};

static Matrix screenBase(double scaleX, double scaleY) {
    return scaled(translated(Matrix(), 0, 0, -20.24), scaleX, scaleY, 1);
}
static void expectOverlay(std::vector<SentQuad>& quads, double fade, double scaleX, double scaleY) {
    quads.push_back(placeQuad(screenBase(scaleX, scaleY), kOverlayCorners, fade, fade, fade));
}

// Runs the layer in feedback mode and rebuilds its quads from the triangles Mesa splits them
// into: (a, b, d) then (b, c, d).
static bool captureQuads(void (*layer)(), double halfRange, std::vector<SentQuad>& quads,
                         std::string& error) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-halfRange, halfRange, -halfRange, halfRange, -halfRange, halfRange);
    glMatrixMode(GL_MODELVIEW);
    // A camera the layers must ignore: each block loads its own matrix.
    glLoadIdentity();
    glTranslatef(1.0f, -2.0f, -5.0f);
    glRotatef(30.0f, 1.0f, 1.0f, 0.0f);
    static GLfloat buffer[1 << 16];
    glFeedbackBuffer(1 << 16, GL_3D_COLOR_TEXTURE, buffer);
    glRenderMode(GL_FEEDBACK);
    layer();
    const GLint count = glRenderMode(GL_RENDER);
    if (count < 0) {
        error = "feedback buffer overflowed";
        return false;
    }
    struct Vertex {
        double position[3], colour[4], texCoord[2];
    };
    std::vector<Vertex> vertices;
    for (GLint i = 0; i < count;) {
        if (buffer[i] != GL_POLYGON_TOKEN || buffer[i + 1] != 3) {
            error = "token " + std::to_string(buffer[i]) + " at " + std::to_string(i);
            return false;
        }
        i += 2;
        for (int v = 0; v < 3; ++v, i += 11) {
            const GLfloat* f = buffer + i;
            // Back from window coordinates of the 800 x 600 viewport to eye coordinates.
            vertices.push_back({{(f[0] / 400.0 - 1.0) * halfRange, (f[1] / 300.0 - 1.0) * halfRange,
                                 -(2.0 * f[2] - 1.0) * halfRange},
                                {f[3], f[4], f[5], f[6]},
                                {f[7], f[8]}});
        }
    }
    if (vertices.size() % 6 != 0) {
        error = "odd number of triangles";
        return false;
    }
    for (size_t t = 0; t < vertices.size(); t += 6) {
        const Vertex* v = &vertices[t];
        const Vertex* corners[4] = {&v[0], &v[1], &v[4], &v[2]};
        SentQuad q;
        for (int i = 0; i < 4; ++i) {
            std::copy(corners[i]->position, corners[i]->position + 3, q.corner[i]);
            std::copy(corners[i]->texCoord, corners[i]->texCoord + 2, q.texCoord[i]);
        }
        std::copy(v[0].colour, v[0].colour + 4, q.colour);
        quads.push_back(q);
    }
    return true;
}

// Positions to a small fraction of the capture range, colours and texture coordinates exactly.
static void compareQuads(const std::vector<SentQuad>& got, const std::vector<SentQuad>& expected,
                         double halfRange, bool textured) {
    ASSERT_EQ(got.size(), expected.size()) << "quads sent";
    for (size_t n = 0; n < got.size(); ++n) {
        for (int i = 0; i < 4; ++i) {
            for (int axis = 0; axis < 3; ++axis) {
                const double e = expected[n].corner[i][axis];
                EXPECT_NEAR(got[n].corner[i][axis], e, 2e-6 * halfRange + 1e-5 * std::fabs(e))
                    << "quad " << n << ", corner " << i << ", axis " << axis;
            }
            if (textured) {
                EXPECT_EQ(got[n].texCoord[i][0], expected[n].texCoord[i][0])
                    << "quad " << n << ", corner " << i;
                EXPECT_EQ(got[n].texCoord[i][1], expected[n].texCoord[i][1])
                    << "quad " << n << ", corner " << i;
            }
        }
        for (int channel = 0; channel < 4; ++channel) {
            EXPECT_NEAR(got[n].colour[channel], expected[n].colour[channel], 1e-6)
                << "quad " << n << ", colour channel " << channel;
        }
    }
}

TEST_F(GlContextTest, SwirlsSendTwoFansAndTheirOverlay) {
    constexpr double kRange = 100;
    for (const SwirlCase& c : swirlCases) {
        SCOPED_TRACE(c.name);
        rewindShowState();
        fadeLevel = 0.5f;
        spinAngle = 100.0f;  // a step of 10 degrees, so every quad of a fan stands apart
        std::vector<SentQuad> expected;
        const double step = 100.0f * 0.1f;
        const double r = c.colour[0] * 0.5f, g = c.colour[1] * 0.5f, b = c.colour[2] * 0.5f;
        for (int pass = 1; pass <= 2; ++pass) {
            Matrix m = translated(Matrix(), 0, -1, -6);
            for (int quad = 0; quad < 16; ++quad) {
                if (c.turnY) m = rotated(m, step, 0, 1, 0);
                if (c.turnZ) m = rotated(m, step, 0, 0, 1);
                const int copies = pass == 1 ? c.pass1Repeats : 1;
                for (int copy = 0; copy < copies; ++copy) {
                    expected.push_back(placeQuad(m, kSwirlCorners, r, g, b));
                }
            }
        }
        expectOverlay(expected, 0.5, c.overlayScaleX, 1.7);

        std::vector<SentQuad> got;
        std::string error;
        ASSERT_TRUE(captureQuads(c.layer, kRange, got, error)) << error;
        compareQuads(got, expected, kRange, true);
    }
}

// The first call of the run: the sizes come from the first forty numbers of the sequence.
static void expectFirstBlast(std::vector<SentQuad>& quads, double fade) {
    const int k[10] = {8, 4, 1, 0, 2, 2, 6, 5, 8, 0};
    Matrix m = screenBase(14.3, 1.7);
    for (int n = 0; n < 10; ++n) {
        const double s = 0.5 + 0.1 * k[n];
        m = scaled(m, s, s, 1);
        quads.push_back(placeQuad(m, kSpriteCorners, fade * 0.1, fade * 0.1, fade * 0.1));
    }
    const int pairs[10][2] = {{0, 0}, {5, 1}, {4, 2}, {6, 0}, {8, 3},
                              {2, 2}, {2, 2}, {6, 0}, {8, 3}, {7, 2}};
    m = screenBase(14.3, 1.7);
    for (int n = 0; n < 10; ++n) {
        const double u = pairs[n][1] + 0.1 * pairs[n][0] - 0.5;
        m = scaled(m, u + 1, 1 - 0.1 * u, 1);
        quads.push_back(placeQuad(m, kSpriteCorners, fade * 0.04, fade * 0.04, fade * 0.04));
    }
    expectOverlay(quads, fade, 12.3, 1);
}
static void drawTestOverlayNarrow() {
    drawOverlay(3, 12.3f, 1.0f);
}
static void expectTestOverlayNarrow(std::vector<SentQuad>& quads, double fade) {
    expectOverlay(quads, fade, 12.3, 1);
}
// Both strobes from 0.65 and falling, with frameStep 1: each turns by its own rules.
static void expectStrobe1(std::vector<SentQuad>& quads, double) {
    quads.push_back(
        placeQuad(screenBase(14.3, 1.7), kStrobeCorners, 0.76666671f, 0.76666671f, 0.76666671f));
}
static void expectStrobe2(std::vector<SentQuad>& quads, double) {
    quads.push_back(
        placeQuad(screenBase(14.3, 1.7), kStrobeCorners, 0.633333325f, 0.633333325f, 0.633333325f));
}

TEST_F(GlContextTest, OverlayStrobesAndBlastSendTheirQuads) {
    const struct {
        const char* name;
        void (*layer)();
        void (*expect)(std::vector<SentQuad>&, double fade);
        double range;
        bool textured;
    } cases[] = {
        {"drawOverlay", drawTestOverlayNarrow, expectTestOverlayNarrow, 100, true},
        {"drawStrobe", drawStrobe, expectStrobe1, 100, false},
        {"drawStrobe2", drawStrobe2, expectStrobe2, 100, false},
        {"blastLayer", blastLayer, expectFirstBlast, 20000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rewindShowState();
        fadeLevel = 0.5f;
        frameStep = 1.0f;
        overlayState.strobe1 = {0.65f, 0};
        overlayState.strobe2 = {0.65f, 0};
        std::vector<SentQuad> expected, got;
        c.expect(expected, 0.5);
        std::string error;
        ASSERT_TRUE(captureQuads(c.layer, c.range, got, error)) << error;
        compareQuads(got, expected, c.range, c.textured);
    }
}

// ---------------------------------------------------------------------------------------------
// Sequences

TEST(RandomSource, FollowsTheRuntimeSequenceFromOne) {
    blastState.randomState = 1;
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int n : expected) EXPECT_EQ(nextRandom(), n);
}

using BlastSequence = GlContextTest;

TEST_F(BlastSequence, EachCallTakesFortyNumbers) {
    rewindShowState();
    glGenTextures(kTextureSlotCount, textureIds);
    blastLayer();
    const uint32_t afterOne = blastState.randomState;
    EXPECT_EQ(nextRandom(), 28703) << "the 41st number";
    blastState.randomState = afterOne;
    blastLayer();
    EXPECT_EQ(nextRandom(), 19629) << "the 81st number";
}

TEST(Strobes, FallTurnAndRise) {
    const struct {
        int strobe;  // 1 for drawStrobe's rules, 2 for drawStrobe2's
        Strobe before;
        float step;
        Strobe after;
    } cases[] = {
        // The show's first frame, 16 ms long.
        {1, {1.0f, 0}, 0.21333334f, {0.964444458f, 0}},
        {2, {1.0f, 0}, 0.21333334f, {0.964444458f, 0}},
        // No time passed.
        {1, {1.0f, 0}, 0.0f, {1.0f, 0}},
        {2, {0.8f, 1}, 0.0f, {0.8f, 1}},
        {1, {0.7f, 0}, 0.0f, {0.7f, 0}},
        // Plain falling and rising.
        {1, {0.9f, 0}, 1.0f, {0.73333329f, 0}},
        {2, {0.62f, 0}, 0.05f, {0.611666679f, 0}},
        {1, {0.7f, 1}, 1.0f, {0.866666675f, 1}},
        {2, {0.3f, 1}, 2.0f, {0.966666698f, 1}},
        // Turning below 0.6: the turn value plus one rising step, in the same call.
        {1, {0.65f, 0}, 1.0f, {0.76666671f, 1}},
        {2, {0.65f, 0}, 1.0f, {0.633333325f, 1}},
        {2, {0.6f, 0}, 1.0f, {0.633333325f, 1}},
        // Rising past 1: set to 1 and falling.
        {1, {0.9f, 1}, 1.0f, {1.0f, 0}},
        {2, {0.9f, 1}, 0.5f, {1.0f, 0}},
        // A one-second frame falls, turns and rises past 1 in one call.
        {1, {1.0f, 0}, 13.333334f, {1.0f, 0}},
        {2, {1.0f, 0}, 13.333334f, {1.0f, 0}},
        // Landing exactly on 0.6 (first strobe) or exactly on 1 (either) stalls for good.
        {1, {1.0f, 0}, 2.39999962f, {0.6f, 0}},
        {1, {0.6f, 0}, 1.0f, {0.6f, 0}},
        {1, {0.6f, 0}, 13.333334f, {0.6f, 0}},
        {1, {0.7f, 1}, 1.79999983f, {1.0f, 1}},
        {1, {1.0f, 1}, 1.0f, {1.0f, 1}},
        {2, {1.0f, 1}, 13.333334f, {1.0f, 1}},
    };
    for (const auto& c : cases) {
        Strobe s = c.before;
        (c.strobe == 1 ? advanceStrobe1 : advanceStrobe2)(s, c.step);
        EXPECT_EQ(s.level, c.after.level) << "strobe " << c.strobe << " from (" << c.before.level
                                          << ", " << c.before.rising << ") by " << c.step;
        EXPECT_EQ(s.rising, c.after.rising) << "strobe " << c.strobe << " from (" << c.before.level
                                            << ", " << c.before.rising << ") by " << c.step;
    }
}

// ---------------------------------------------------------------------------------------------
// Pixels

using LayerPixels = GlContextTest;

TEST_F(LayerPixels, OverlayMultipliesOrAddsItsPictureTimesFade) {
    setInitialGlState(800, 600);
    glDisable(GL_DEPTH_TEST);
    glGenTextures(kTextureSlotCount, textureIds);
    // Two rows: the first must show on top.
    const uint8_t picture[2][3] = {{255, 128, 64}, {64, 128, 255}};
    uploadPicture(3, 1, 2, &picture[0][0]);
    const Pixel backdrop = {102, 153, 204};

    const struct {
        GLenum source, destination;
        float scaleX, scaleY;
        int x, y;  // window pixel, 0 at the bottom
        Pixel expected;
    } cases[] = {
        {GL_DST_COLOR, GL_ZERO, 14.3f, 1.7f, 400, 450, {51, 38, 26}},
        {GL_DST_COLOR, GL_ZERO, 14.3f, 1.7f, 0, 0, {13, 38, 102}},
        {GL_DST_COLOR, GL_ZERO, 14.3f, 1.7f, 799, 599, {51, 38, 26}},
        {GL_ONE, GL_ONE, 12.3f, 1.7f, 0, 450, {230, 217, 236}},
        {GL_ONE, GL_ONE, 12.3f, 1.0f, 400, 450, {230, 217, 236}},
        {GL_ONE, GL_ONE, 12.3f, 1.0f, 400, 150, {134, 217, 255}},
        {GL_ONE, GL_ONE, 12.3f, 1.0f, 400, 590, backdrop},
        {GL_ONE, GL_ONE, 12.3f, 1.0f, 400, 10, backdrop},
    };
    for (const auto& c : cases) {
        glClearColor(0.4f, 0.6f, 0.8f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(c.source, c.destination);
        fadeLevel = 0.5f;
        drawOverlay(3, c.scaleX, c.scaleY);
        const Pixel got = readPixel(c.x, c.y);
        EXPECT_TRUE(near(got, c.expected, 2))
            << (c.source == GL_ONE ? "added" : "multiplied") << " at " << c.scaleX << " x "
            << c.scaleY << ", pixel (" << c.x << ", " << c.y << "): expected "
            << describe(c.expected) << ", got " << describe(got);
    }
}

// Each pass's picture in its own channel and a white mask: a wrong slot or wrong blend factors
// for a pass empties that pass's channel or lets the mask through.
TEST_F(LayerPixels, SwirlPassesShowTheirPicturesUnderTheirMask) {
    setInitialGlState(800, 600);
    for (const SwirlCase& c : swirlCases) {
        rewindShowState();
        fadeLevel = 1.0f;
        fillSlots({{c.pass1Slot, {255, 0, 0}},
                   {c.pass2Slot, {0, 255, 0}},
                   {c.overlaySlot, {255, 255, 255}}});
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        c.layer();
        const Pixel got = readPixel(400, 300);
        EXPECT_EQ(got.r > 0, !c.multiplyPass1)
            << c.name << ": pass 1 " << (c.multiplyPass1 ? "multiplies black" : "adds") << ", got "
            << describe(got);
        EXPECT_GT(got.g, 0) << c.name << ": pass 2 adds, got " << describe(got);
        EXPECT_EQ(got.b, 0) << c.name << ": the mask multiplies, got " << describe(got);
    }
}

TEST_F(LayerPixels, SwirlWindsOpenAsTheAngleGrows) {
    setInitialGlState(800, 600);
    fillSlots({{5, {255, 255, 255}}});
    // A checkerboard in both passes, dim enough that sixteen layers of it do not saturate.
    uint8_t checker[8][8][3];
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const uint8_t v = (x + y) % 2 ? 255 : 0;
            checker[y][x][0] = checker[y][x][1] = checker[y][x][2] = v;
        }
    }
    uploadPicture(6, 8, 8, &checker[0][0][0]);
    uploadPicture(2, 8, 8, &checker[0][0][0]);
    std::vector<uint8_t> frames[2];
    const float angles[2] = {0.3f, 200.0f};
    for (int i = 0; i < 2; ++i) {
        rewindShowState();
        fadeLevel = 0.3f;
        spinAngle = angles[i];
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        swirlGrey();
        frames[i].resize(800 * 600 * 4);
        glReadPixels(0, 0, 800, 600, GL_RGBA, GL_UNSIGNED_BYTE, frames[i].data());
    }
    int differing = 0;
    for (size_t p = 0; p < frames[0].size(); p += 4) {
        if (frames[0][p] != frames[1][p]) ++differing;
    }
    EXPECT_GT(differing, 800 * 600 / 10) << "pixels that changed between angles 0.3 and 200";
}

TEST_F(LayerPixels, SceneEightsFirstFrameIsDimmedByBothStrobes) {
    setInitialGlState(800, 600);
    fillSlots({});  // the blast adds nothing: only the strobes change the white frame
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    rewindShowState();
    frameStep = 2.0f;  // each strobe falls from 1 to 0.6666666
    renderFrame();
    for (Pixel got : {readPixel(400, 300), readPixel(0, 0), readPixel(799, 599)}) {
        EXPECT_TRUE(near(got, {113, 113, 113}, 2))
            << "white times 0.6666666 twice, got " << describe(got);
    }
}

// The depth test the set-up left on is the blast's in the first frame only: there each pixel
// keeps the first sprite drawn on it; from the second frame on all twenty add up. Each picture
// in its own channel: first-pass sprites red, second-pass green, the overlay blue.
TEST_F(LayerPixels, SceneEightsFirstFrameKeepsOnlyTheFirstSprite) {
    setInitialGlState(800, 600);
    fillSlots({{10, {255, 0, 0}}, {16, {0, 255, 0}}, {15, {0, 0, 255}}});
    rewindShowState();
    renderFrame();
    const Pixel first = readPixel(400, 300);
    EXPECT_TRUE(near(first, {3, 0, 25}, 2))
        << "first sprite at 0.1 x 0.1, overlay at 0.1, got " << describe(first);
    renderFrame();
    const Pixel second = readPixel(400, 300);
    EXPECT_TRUE(second.r >= 45 && second.g >= 15 && near({0, 0, second.b}, {0, 0, 51}, 3))
        << "ten sprites at 0.2 x 0.1, ten at 0.2 x 0.04, overlay at 0.2, got " << describe(second);
}

// Every value a layer carries from frame to frame moves in some scene; one rewind brings all of
// them back, so that a show run again from its start (a test, a plan, a seek) meets the first
// frame's values.
TEST_F(LayerPixels, RewindBringsBackEveryCarriedValue) {
    setInitialGlState(800, 600);
    fillSlots({});
    rewindShowState();
    frameStep = 1.5f;
    for (int scene = 1; scene <= kSceneCount; ++scene) {
        sceneId = scene;
        for (int frame = 0; frame < 4; ++frame) renderFrame();
    }
    const OverlayState startStrobes;
    ASSERT_NE(overlayState.strobe1.level, startStrobes.strobe1.level) << "no scene moved strobe 1";
    ASSERT_NE(towerState.scrollOffset, TowerState{}.scrollOffset) << "no scene moved the column";
    ASSERT_NE(blastState.randomState, BlastState{}.randomState) << "no scene drew a random";

    rewindShowState();
    EXPECT_EQ(sceneId, kFirstScene);
    EXPECT_EQ(fadeLevel, 0.0f);
    EXPECT_EQ(spinAngle, 0.3f);
    EXPECT_EQ(frameStep, 0.0f);
    for (const auto& [got, name] : {std::pair{overlayState.strobe1, "strobe 1"},
                                    std::pair{overlayState.strobe2, "strobe 2"}}) {
        EXPECT_EQ(got.level, 1.0f) << name;
        EXPECT_EQ(got.rising, 0) << name;
    }
    EXPECT_EQ(towerState.scrollOffset, 0.0f);
    EXPECT_EQ(objectsState.faceTexture, kSlotFirstFace);
    EXPECT_EQ(objectsState.faceFrameCounter, 0);
    EXPECT_EQ(blastState.randomState, 1u);
}
