// Mesh drawing, the tower layer and the object layers, in a real GL context: what they send
// (read back in feedback mode), their per-call sequences, and the pixels where a fault would
// show. The state they leave for the next layer is checked with every other layer's, in
// layers_test.cpp.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "assets/meshes.h"
#include "assets/textures.h"
#include "gl_context.h"
#include "render/frame_state.h"
#include "render/mesh_draw.h"
#include "render/objects.h"
#include "render/overlay.h"
#include "render/scene.h"
#include "render/tower.h"

namespace {

struct Corner {
    float x, y;        // window coordinates
    float r, g, b, a;  // colour
    float s, t;        // texture coordinate
};

struct Primitive {
    bool line;  // a line segment; otherwise a polygon
    std::vector<Corner> corners;
};

// Everything that reaches the rasteriser while draw runs, after clipping, in order.
std::vector<Primitive> captureFeedback(const std::function<void()>& draw) {
    std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    EXPECT_GE(used, 0) << "feedback buffer overflowed";
    std::vector<Primitive> primitives;
    const int kVertexFloats = 11;  // x y z, r g b a, s t r q
    auto corner = [&](GLint at) {
        const GLfloat* v = &buffer[static_cast<size_t>(at)];
        return Corner{v[0], v[1], v[3], v[4], v[5], v[6], v[7], v[8]};
    };
    for (GLint i = 0; i < used;) {
        const GLint token = static_cast<GLint>(buffer[static_cast<size_t>(i++)]);
        if (token == GL_POLYGON_TOKEN) {
            const GLint n = static_cast<GLint>(buffer[static_cast<size_t>(i++)]);
            Primitive p{false, {}};
            for (GLint k = 0; k < n; ++k, i += kVertexFloats) p.corners.push_back(corner(i));
            primitives.push_back(p);
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            primitives.push_back({true, {corner(i), corner(i + kVertexFloats)}});
            i += 2 * kVertexFloats;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            i += 1;
        } else {
            i += kVertexFloats;  // points, bitmaps and pixel rectangles: one vertex
        }
    }
    return primitives;
}

std::vector<Primitive> only(const std::vector<Primitive>& all, bool lines) {
    std::vector<Primitive> kept;
    for (const auto& p : all) {
        if (p.line == lines) kept.push_back(p);
    }
    return kept;
}

// A mesh whose vertex i has texture coordinate tex[i]; normals are (i, 2i, 3i).
Mesh makeMesh(const std::vector<Vec3>& positions, const std::vector<Face>& faces,
              const std::vector<TexCoord>& tex) {
    Mesh mesh;
    mesh.vertexCount = static_cast<int32_t>(positions.size());
    mesh.faceCount = static_cast<int32_t>(faces.size());
    mesh.texCoordCount = static_cast<int32_t>(tex.size());
    mesh.positions = positions;
    mesh.faces = faces;
    mesh.texCoords = tex;
    for (size_t i = 0; i < positions.size(); ++i) {
        const float n = static_cast<float>(i);
        mesh.normals.push_back({n, 2 * n, 3 * n});
    }
    return mesh;
}

// One big triangle around the origin, every corner at the same texture coordinate.
Mesh makeTriangle(float size, TexCoord tex) {
    return makeMesh({{-size, -size, 0}, {size, -size, 0}, {0, size, 0}}, {{{0, 1, 2}}},
                    {tex, tex, tex});
}

void clearSet(MeshSet& set) {
    for (auto& mesh : set.meshes) mesh = Mesh{};
    set.count = 0;
}

// Every slot gets its own 1 x 1 texture, white unless a test paints it.
void makeSlotTextures() {
    glGenTextures(kTextureSlotCount, textureIds);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (GLuint name : textureIds) {
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        const GLubyte white[3] = {255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, white);
    }
}

void paintSlot(int slot, GLubyte r, GLubyte g, GLubyte b) {
    const GLubyte texel[3] = {r, g, b};
    glBindTexture(GL_TEXTURE_2D, textureIds[slot]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, texel);
}

struct Pixel {
    int r, g, b;
};

Pixel readPixel(int x, int y) {
    GLubyte rgba[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

class MeshLayersTest : public GlContextTest {
protected:
    void SetUp() override {
        GlContextTest::SetUp();
        if (HasFatalFailure()) return;
        setInitialGlState(800, 600);
        makeSlotTextures();
        rewindShowState();
        fadeLevel = 0.5f;
        for (MeshSet* set : {&setObj1, &setObj2, &setObj3, &setBla}) clearSet(*set);
    }
    void TearDown() override {
        for (MeshSet* set : {&setObj1, &setObj2, &setObj3, &setBla}) clearSet(*set);
        GlContextTest::TearDown();
    }
};

// Identity projection and modelview: a vertex (x, y) lands at ((x + 1) * 400, (y + 1) * 300).
class MeshDrawTest : public GlContextTest {
protected:
    void SetUp() override {
        GlContextTest::SetUp();
        if (HasFatalFailure()) return;
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
    }
};

constexpr float kNear = 1e-3f;  // window coordinates and colours come back as floats

void expectAt(const Corner& c, const Vec3& p, const char* what) {
    EXPECT_NEAR(c.x, (p.x + 1) * 400, kNear) << what;
    EXPECT_NEAR(c.y, (p.y + 1) * 300, kNear) << what;
}

void expectTex(const Corner& c, const TexCoord& tex, const char* what) {
    EXPECT_NEAR(c.s, tex.u, 1e-6f) << what;
    EXPECT_NEAR(c.t, tex.v, 1e-6f) << what;
}

void expectGrey(const Corner& c, float level, const char* what) {
    EXPECT_NEAR(c.r, level, 1e-5f) << what;
    EXPECT_NEAR(c.g, level, 1e-5f) << what;
    EXPECT_NEAR(c.b, level, 1e-5f) << what;
    EXPECT_NEAR(c.a, 1.0f, 1e-5f) << what;
}

const std::vector<Vec3> kSix = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0.5f, 0},
                                {-0.8f, 0.2f, 0},  {-0.2f, 0.8f, 0}, {0.6f, 0.6f, 0}};
const std::vector<TexCoord> kSixTex = {{0.05f, 0.95f}, {0.15f, 0.85f}, {0.25f, 0.75f},
                                       {0.35f, 0.65f}, {0.45f, 0.55f}, {0.55f, 0.45f}};

}  // namespace

TEST_F(MeshDrawTest, WireIsOneLoopThroughEveryCornerWithTheCurrentTexCoord) {
    const struct {
        const char* name;
        std::vector<Face> faces;
        std::vector<std::pair<int, int>> segments;  // vertex indices
    } cases[] = {
        {"no face", {}, {}},
        {"one face", {{{0, 1, 2}}}, {{0, 1}, {1, 2}, {2, 0}}},
        {"two faces", {{{0, 1, 2}}, {{3, 4, 5}}}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}}},
    };
    for (const auto& c : cases) {
        const Mesh mesh = makeMesh(kSix, c.faces, kSixTex);
        glTexCoord2f(0.3f, 0.6f);
        glNormal3f(0.0f, 0.0f, 1.0f);
        const auto sent = captureFeedback([&] { drawMeshWire(mesh); });
        const auto lines = only(sent, true);
        EXPECT_EQ(sent.size(), lines.size()) << c.name << ": only lines";
        ASSERT_EQ(lines.size(), c.segments.size()) << c.name;
        for (size_t k = 0; k < lines.size(); ++k) {
            const std::string what = std::string(c.name) + ", segment " + std::to_string(k);
            expectAt(lines[k].corners[0], kSix[c.segments[k].first], what.c_str());
            expectAt(lines[k].corners[1], kSix[c.segments[k].second], what.c_str());
            for (const Corner& corner : lines[k].corners) {
                expectTex(corner, {0.3f, 0.6f}, what.c_str());
            }
        }
        GLfloat normal[3];
        glGetFloatv(GL_CURRENT_NORMAL, normal);
        EXPECT_EQ(normal[2], 1.0f) << c.name << ": the wire sent a normal";
    }
}

TEST_F(MeshDrawTest, SolidSendsNormalTexCoordAndPositionOfEachCornersVertex) {
    // Corners out of vertex order, vertices shared between faces: texture coordinates and
    // normals follow the vertex index, not the corner's place.
    const Mesh mesh = makeMesh(kSix, {{{2, 0, 1}}, {{4, 3, 1}}}, kSixTex);
    const int corners[2][3] = {{2, 0, 1}, {4, 3, 1}};
    const auto sent = captureFeedback([&] { drawMeshSolid(mesh); });
    ASSERT_EQ(sent.size(), 2u);
    for (int f = 0; f < 2; ++f) {
        ASSERT_FALSE(sent[f].line);
        ASSERT_EQ(sent[f].corners.size(), 3u) << "face " << f;
        for (int c = 0; c < 3; ++c) {
            const std::string what = "face " + std::to_string(f) + " corner " + std::to_string(c);
            expectAt(sent[f].corners[c], kSix[corners[f][c]], what.c_str());
            expectTex(sent[f].corners[c], kSixTex[corners[f][c]], what.c_str());
        }
    }

    // The last corner is vertex 1: its texture coordinate and normal stay current.
    drawMeshSolid(mesh);
    GLfloat tex[4], normal[3];
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, tex);
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    EXPECT_EQ(tex[0], kSixTex[1].u);
    EXPECT_EQ(tex[1], kSixTex[1].v);
    EXPECT_EQ(normal[0], 1.0f);
    EXPECT_EQ(normal[1], 2.0f);
    EXPECT_EQ(normal[2], 3.0f);
}

TEST_F(MeshDrawTest, MeshWithoutFacesSendsNothing) {
    Mesh empty{};  // what a mesh block with F = 0 and V = 0 reads as: no arrays at all
    empty.vertexCount = empty.faceCount = empty.texCoordCount = 0;
    const Mesh noFaces = makeMesh(kSix, {}, kSixTex);
    glTexCoord2f(0.3f, 0.6f);
    for (const Mesh* mesh : {static_cast<const Mesh*>(&empty), &noFaces}) {
        EXPECT_TRUE(captureFeedback([&] { drawMeshSolid(*mesh); }).empty());
        EXPECT_TRUE(captureFeedback([&] { drawMeshWire(*mesh); }).empty());
    }
    GLfloat tex[4];
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, tex);
    EXPECT_EQ(tex[0], 0.3f);
    EXPECT_EQ(tex[1], 0.6f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MeshLayersTest, ColumnScrollsPerCallAndStandsAtTheOffsetFoundOnEntry) {
    // The column's matrix is left behind: scale (0.5, 1.3, 1), then up by the entry offset and
    // the 26 steps, which sum to -52 + 325 * spinAngle * 0.1.
    const float stepSum = -52.0f + 325.0f * 0.03f;
    std::vector<float> used;
    for (int call = 1; call <= 226 + 2 * 176 + 1; ++call) {
        const float entry = towerState.scrollOffset;
        used.push_back(entry);
        towerLayer();
        GLfloat m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        ASSERT_NEAR(m[12], 2.75f, 1e-5f) << "call " << call;
        ASSERT_NEAR(m[13], 1.3f * (entry + stepSum), 1e-3f) << "call " << call;
        ASSERT_NEAR(m[14], -6.0f, 1e-5f) << "call " << call;
    }
    const struct {
        int call;
        float offset;
    } cases[] = {
        {1, 0.0f},    {2, 0.04f},       {3, 0.08f},  {226, 8.999993f}, {227, 2.0f},
        {228, 2.04f}, {402, 8.999993f}, {403, 2.0f}, {578, 8.999993f}, {579, 2.0f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(used[c.call - 1], c.offset) << "call " << c.call;
    }
    EXPECT_EQ(used[225], used[401]) << "each cycle ends on the same value";
    EXPECT_EQ(used[226], 2.0f) << "the wrap stores 2.0 itself";
}

TEST_F(MeshLayersTest, TowerDrawsObj1OnceThenObj2TwiceInTheirGreys) {
    const TexCoord tower = {0.125f, 0.375f}, satellite = {0.625f, 0.875f};
    setObj1.meshes[0] = makeTriangle(100.0f, tower);
    setObj1.count = 1;
    setObj2.meshes[0] = makeTriangle(30.0f, satellite);  // the larger satellite fits too
    setObj2.count = 1;
    spinAngle = 0.0f;
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -5.0f);
    const auto sent = captureFeedback(towerLayer);
    std::vector<std::pair<TexCoord, float>> meshes;  // tex coord, grey
    for (const auto& p : only(sent, false)) {
        const Corner& c = p.corners[0];
        for (const TexCoord& tex : {tower, satellite}) {
            if (std::fabs(c.s - tex.u) < 1e-4f && std::fabs(c.t - tex.v) < 1e-4f) {
                meshes.push_back({tex, c.r});
            }
        }
    }
    const std::pair<TexCoord, float> expected[] = {
        {tower, 0.5f * 0.27f}, {satellite, 0.5f * 0.27f}, {satellite, 0.5f * 0.01f}};
    ASSERT_EQ(meshes.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(meshes[k].first.u, expected[k].first.u) << "draw " << k;
        EXPECT_NEAR(meshes[k].second, expected[k].second, 1e-5f) << "draw " << k;
    }
}

TEST_F(MeshLayersTest, MirrorDrawsEveryObj3MeshTwiceTheSecondTimeTurnedOver) {
    const TexCoord first = {0.25f, 0.25f}, second = {0.75f, 0.75f};
    setObj3.meshes[0] = makeTriangle(10.0f, first);
    setObj3.meshes[1] = makeMesh({{-20, 5, 0}, {-5, 5, 0}, {-5, 20, 0}, {20, 10, 0}},
                                 {{{0, 1, 2}}, {{1, 3, 2}}}, {second, second, second, second});
    setObj3.count = 2;
    spinAngle = 0.0f;
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -5.0f);
    std::vector<Primitive> meshes;
    for (const auto& p : only(captureFeedback(mirrorLayer), false)) {
        if (std::fabs(p.corners[0].r - 0.05f) < 1e-5f) meshes.push_back(p);  // grey fade * 0.1
    }
    ASSERT_EQ(meshes.size(), 6u) << "three triangles, twice";
    const TexCoord order[] = {first, second, second};
    for (size_t k = 0; k < 3; ++k) {
        const Primitive& upright = meshes[k];
        const Primitive& turned = meshes[k + 3];
        EXPECT_EQ(upright.corners[0].s, order[k].u) << "triangle " << k;
        EXPECT_EQ(turned.corners[0].s, order[k].u) << "triangle " << k;
        ASSERT_EQ(turned.corners.size(), upright.corners.size());
        for (size_t c = 0; c < upright.corners.size(); ++c) {
            EXPECT_NEAR(turned.corners[c].x, upright.corners[c].x, kNear) << "triangle " << k;
            EXPECT_NEAR(turned.corners[c].y, 600.0f - upright.corners[c].y, kNear)
                << "triangle " << k << ": not mirrored top to bottom";
        }
    }
}

TEST_F(MeshLayersTest, WireLinesCarryTheSolidPassLastTexCoordInGreyFade) {
    // Inherited colour: the last strobe's grey. The solid pass keeps it; the lines do not.
    std::vector<Vec3> big;
    for (const Vec3& p : kSix) big.push_back({p.x * 20, p.y * 20, 0});
    setObj2.meshes[0] = makeMesh(big, {{{0, 1, 2}}, {{3, 4, 5}}}, kSixTex);
    setObj2.count = 1;
    spinAngle = 0.0f;
    glLoadIdentity();
    glColor4f(0.8f, 0.8f, 0.8f, 1.0f);
    const auto sent = captureFeedback(wireLayer);

    std::vector<Primitive> solid;
    for (const auto& p : only(sent, false)) {
        if (std::fabs(p.corners[0].r - 0.8f) < 1e-5f) solid.push_back(p);
    }
    ASSERT_EQ(solid.size(), 2u);
    expectTex(solid[0].corners[0], kSixTex[0], "first solid corner");

    const auto lines = only(sent, true);
    ASSERT_EQ(lines.size(), 6u);
    for (const auto& line : lines) {
        for (const Corner& c : line.corners) {
            expectTex(c, kSixTex[5], "line corner");
            expectGrey(c, 0.5f, "line corner");
        }
    }
    // The loop is the solid mesh enlarged 1.8 times: a to b on a line, a to b on the face.
    const float solidAB = solid[0].corners[1].x - solid[0].corners[0].x;
    const float wireAB = lines[0].corners[1].x - lines[0].corners[0].x;
    EXPECT_NEAR(wireAB, 1.8f * solidAB, 1e-2f);
}

// The wire layer sets neither colour nor depth test: its solid pass draws with what the frame
// before left, through the real neighbours. Two triangles, the nearer first, overlap where the
// mesh origin lands; a depth test hides the farther one there.
TEST_F(MeshLayersTest, WireSolidPassDrawsWithTheFrameBeforesGreyAndDepthTest) {
    const TexCoord mid = {0.5f, 0.5f};
    setObj2.meshes[0] = makeMesh(
        {{-20, -20, 2}, {20, -20, 2}, {0, 20, 2}, {-20, -20, -2}, {20, -20, -2}, {0, 20, -2}},
        {{{0, 1, 2}}, {{3, 4, 5}}}, {mid, mid, mid, mid, mid, mid});
    setObj2.count = 1;
    paintSlot(2, 0, 0, 100);  // the meshes; the ember layer's second pass adds it very dimly
    paintSlot(6, 0, 0, 0);    // the ember layer's first pass
    paintSlot(9, 0, 0, 0);    // the wire overlay adds nothing; the white masks keep the frame
    fadeLevel = 1.0f;
    spinAngle = 0.0f;
    frameStep = 0.0f;

    // Right after the set-up the depth test is on; from the second frame on the ember layer has
    // turned it off. A strobe at 1 keeps the inherited colour white in both frames.
    overlayState.strobe1 = {1.0f, 0};
    sceneId = 7;
    renderFrame();
    GLdouble modelview[16], projection[16], x, y, z;
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);  // the camera with the mesh transform
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    ASSERT_TRUE(gluProject(0, 0, 0, modelview, projection, viewport, &x, &y, &z));
    const int px = static_cast<int>(x), py = static_cast<int>(y);
    const Pixel first = readPixel(px, py);
    renderFrame();
    const Pixel second = readPixel(px, py);
    EXPECT_GE(first.b, 100) << "the nearer triangle at (" << px << ", " << py << ")";
    EXPECT_NEAR(second.b - first.b, 100, 2)
        << "the farther triangle, hidden in the first frame only: " << first.b << " then "
        << second.b;

    // Scene 11 comes before scene 7 on the timeline; its strobe's grey colours the solid pass.
    overlayState.strobe1 = {0.8f, 1};
    sceneId = 11;
    renderFrame();
    sceneId = 7;
    const auto sent = captureFeedback(renderFrame);
    ASSERT_GE(sent.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        ASSERT_FALSE(sent[k].line);
        for (const Corner& c : sent[k].corners) expectGrey(c, 0.8f, "solid triangle corner");
    }
}

TEST_F(MeshLayersTest, FaceShowsEachFlipBookPictureForThreeCalls) {
    paintSlot(0, 0, 0, 0);  // backdrop
    paintSlot(11, 255, 0, 0);
    paintSlot(12, 0, 255, 0);
    paintSlot(13, 0, 0, 255);
    setBla.meshes[0] = makeTriangle(100.0f, {0.5f, 0.5f});
    setBla.count = 1;
    fadeLevel = 1.0f;  // the overlay's white mask then leaves the frame as it is
    const int shown[] = {11, 11, 12, 12, 12, 13, 13, 13, 11, 11, 11, 12};
    for (size_t call = 0; call < sizeof shown / sizeof shown[0]; ++call) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        faceLayer();
        const Pixel p = readPixel(400, 300);
        const int seen = p.r > 150 ? 11 : p.g > 150 ? 12 : p.b > 150 ? 13 : 0;
        EXPECT_EQ(seen, shown[call])
            << "call " << call + 1 << ": pixel " << p.r << ", " << p.g << ", " << p.b;
        EXPECT_EQ(objectsState.faceTexture, shown[call]) << "call " << call + 1;
        EXPECT_NEAR(p.r + p.g + p.b, 184, 2) << "call " << call + 1 << ": grey fade * 0.72";
    }
}

TEST_F(MeshLayersTest, LayersWithEmptySetsStillDrawTheirQuads) {
    paintSlot(0, 200, 100, 50);  // face backdrop
    paintSlot(3, 0, 0, 0);       // tower swirl: adds nothing
    fadeLevel = 1.0f;

    // The column, in grey 0.1 whatever fadeLevel: its first quad reaches the right edge's
    // lower half; nothing else is drawn there or on the left.
    fadeLevel = 0.1f;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    towerLayer();
    const Pixel column = readPixel(720, 100);
    EXPECT_NEAR(column.r, 26, 1);
    EXPECT_EQ(column.r, column.b);
    EXPECT_EQ(readPixel(720, 500).r, 0);
    EXPECT_EQ(readPixel(100, 100).r, 0);

    // The backdrop fills the frame in the texel times fadeLevel.
    fadeLevel = 1.0f;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    faceLayer();
    for (const Pixel& p : {readPixel(5, 5), readPixel(400, 300), readPixel(795, 595)}) {
        EXPECT_NEAR(p.r, 200, 1);
        EXPECT_NEAR(p.g, 100, 1);
        EXPECT_NEAR(p.b, 50, 1);
    }
}
