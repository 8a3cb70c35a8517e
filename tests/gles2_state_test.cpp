// The layer's GL 1.1 state against the system's GL 1.1 for the same calls: each sequence of the
// table runs once on real GL (Mesa, desktop context, read back with glGet) and once on the layer
// over a real GLES 2 context (read back with readLayerState), and every field must agree.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "gles2/es2_api.h"
#include "gles2/layer.h"
#include "platform/offscreen.h"

namespace {

// GL 1.1 names the layer does not need, for reading real GL's state.
constexpr GLenum kCurrentColor = 0x0B00;
constexpr GLenum kCurrentNormal = 0x0B02;
constexpr GLenum kCurrentTextureCoords = 0x0B03;
constexpr GLenum kDepthFunc = 0x0B74;
constexpr GLenum kMatrixMode = 0x0BA0;
// A fresh context answers 1 for either stack depth, since the one matrix already there counts;
// after a single accepted push it answers 2.
constexpr GLenum kModelviewStackDepth = 0x0BA3;
constexpr GLenum kProjectionStackDepth = 0x0BA4;
constexpr GLenum kModelviewMatrix = 0x0BA6;
constexpr GLenum kProjectionMatrix = 0x0BA7;
constexpr GLenum kBlendDst = 0x0BE0;
constexpr GLenum kBlendSrc = 0x0BE1;

// The calls a sequence makes, so that the same sequence can run on either GL.
struct Gl11 {
    // kLayer below fills these fields by position, so their order here and there must stay the
    // same. Many neighbours share a signature, enable and disable for one, and two of those
    // swapped would still compile and send the wrong call.
    void (*begin)(GLenum);
    void (*end)();
    void (*vertex3f)(GLfloat, GLfloat, GLfloat);
    void (*color3f)(GLfloat, GLfloat, GLfloat);
    void (*color4f)(GLfloat, GLfloat, GLfloat, GLfloat);
    void (*normal3fv)(const GLfloat*);
    void (*texCoord2f)(GLfloat, GLfloat);
    void (*texCoord2fv)(const GLfloat*);
    void (*matrixMode)(GLenum);
    void (*loadIdentity)();
    void (*loadMatrixf)(const GLfloat*);
    void (*pushMatrix)();
    void (*popMatrix)();
    void (*translatef)(GLfloat, GLfloat, GLfloat);
    void (*rotatef)(GLfloat, GLfloat, GLfloat, GLfloat);
    void (*scalef)(GLfloat, GLfloat, GLfloat);
    void (*enable)(GLenum);
    void (*disable)(GLenum);
    void (*blendFunc)(GLenum, GLenum);
    void (*depthFunc)(GLenum);
    void (*enableClientState)(GLenum);
    void (*disableClientState)(GLenum);
    void (*vertexPointer)(GLint, GLenum, GLsizei, const GLvoid*);
    void (*normalPointer)(GLenum, GLsizei, const GLvoid*);
    void (*texCoordPointer)(GLint, GLenum, GLsizei, const GLvoid*);
    void (*drawElements)(GLenum, GLsizei, GLenum, const GLvoid*);
};

// Named directly, these functions are the ones the program is linked with, which is the layer; the
// system's functions of the same names are reached only by look-up, in systemGl(). An added field
// needs its entry here at the same position as well as a look-up there.
const Gl11 kLayer = {glBegin,
                     glEnd,
                     glVertex3f,
                     glColor3f,
                     glColor4f,
                     glNormal3fv,
                     glTexCoord2f,
                     glTexCoord2fv,
                     glMatrixMode,
                     glLoadIdentity,
                     glLoadMatrixf,
                     glPushMatrix,
                     glPopMatrix,
                     glTranslatef,
                     glRotatef,
                     glScalef,
                     glEnable,
                     glDisable,
                     glBlendFunc,
                     glDepthFunc,
                     glEnableClientState,
                     glDisableClientState,
                     glVertexPointer,
                     glNormalPointer,
                     glTexCoordPointer,
                     glDrawElements};

// The type to cast to is deduced from the slot, so a look-up cannot disagree with the signature
// declared for it. A missing name is recorded as a failure without ending the test, and leaves the
// slot null; whoever calls through the slot has to allow for that.
template <typename F>
void entry(F& slot, const char* name) {
    slot = reinterpret_cast<F>(systemGlEntry(name));
    if (!slot) ADD_FAILURE() << "the system GL has no " << name;
}

// Looks each call up by name in the system's GL. The test calls this again for every sequence,
// after that sequence's system context has been created, so no pointer is carried over from a
// context already destroyed.
Gl11 systemGl() {
    Gl11 gl{};
    entry(gl.begin, "glBegin");
    entry(gl.end, "glEnd");
    entry(gl.vertex3f, "glVertex3f");
    entry(gl.color3f, "glColor3f");
    entry(gl.color4f, "glColor4f");
    entry(gl.normal3fv, "glNormal3fv");
    entry(gl.texCoord2f, "glTexCoord2f");
    entry(gl.texCoord2fv, "glTexCoord2fv");
    entry(gl.matrixMode, "glMatrixMode");
    entry(gl.loadIdentity, "glLoadIdentity");
    entry(gl.loadMatrixf, "glLoadMatrixf");
    entry(gl.pushMatrix, "glPushMatrix");
    entry(gl.popMatrix, "glPopMatrix");
    entry(gl.translatef, "glTranslatef");
    entry(gl.rotatef, "glRotatef");
    entry(gl.scalef, "glScalef");
    entry(gl.enable, "glEnable");
    entry(gl.disable, "glDisable");
    entry(gl.blendFunc, "glBlendFunc");
    entry(gl.depthFunc, "glDepthFunc");
    entry(gl.enableClientState, "glEnableClientState");
    entry(gl.disableClientState, "glDisableClientState");
    entry(gl.vertexPointer, "glVertexPointer");
    entry(gl.normalPointer, "glNormalPointer");
    entry(gl.texCoordPointer, "glTexCoordPointer");
    entry(gl.drawElements, "glDrawElements");
    return gl;
}

using GetFloatv = void (*)(GLenum, GLfloat*);
using GetIntegerv = void (*)(GLenum, GLint*);
using IsEnabled = GLboolean (*)(GLenum);

// What glGet reports through these routines, real GL's or the layer's own; the stack depths and
// the error only where real GL's answer them.
LayerState readByGlGet(GetFloatv getFloatv, GetIntegerv getIntegerv, IsEnabled isEnabled) {
    // Zeroed first, because the error and the two stack depths are not read here: they stay 0
    // unless the caller fills them in, as readSystemState() does.
    LayerState s{};
    // The query decides how many floats are written: four for the colour and for the texture
    // coordinate, three for the normal, sixteen for a matrix, column by column. The arrays of
    // LayerState must have room for that.
    getFloatv(kCurrentColor, s.colour);
    getFloatv(kCurrentNormal, s.normal);
    getFloatv(kCurrentTextureCoords, s.texCoord);
    getFloatv(kModelviewMatrix, s.modelview);
    getFloatv(kProjectionMatrix, s.projection);
    // The integer query writes a GLint while the fields are GLenum, so each answer passes through
    // this variable and is converted.
    GLint value = 0;
    getIntegerv(kMatrixMode, &value);
    s.matrixMode = static_cast<GLenum>(value);
    getIntegerv(kBlendSrc, &value);
    s.blendSource = static_cast<GLenum>(value);
    getIntegerv(kBlendDst, &value);
    s.blendDestination = static_cast<GLenum>(value);
    getIntegerv(kDepthFunc, &value);
    s.depthFunc = static_cast<GLenum>(value);
    s.blend = isEnabled(GL_BLEND);
    s.depthTest = isEnabled(GL_DEPTH_TEST);
    s.texture2D = isEnabled(GL_TEXTURE_2D);
    return s;
}

// Reads real GL's side of the comparison and needs the system context still current, so it runs
// before destroyOffscreenContext(). If a query routine cannot be found, the result is an all-zero
// state, on top of the failure entry() has already recorded.
LayerState readSystemState() {
    GetFloatv getFloatv = nullptr;
    GetIntegerv getIntegerv = nullptr;
    IsEnabled isEnabled = nullptr;
    GLenum (*getError)() = nullptr;
    entry(getFloatv, "glGetFloatv");
    entry(getIntegerv, "glGetIntegerv");
    entry(isEnabled, "glIsEnabled");
    entry(getError, "glGetError");
    if (!getFloatv || !getIntegerv || !isEnabled || !getError) return LayerState{};
    const GLenum error = getError();  // first: the reads below must not be what it reports
    LayerState s = readByGlGet(getFloatv, getIntegerv, isEnabled);
    s.error = error;
    getIntegerv(kModelviewStackDepth, &s.modelviewDepth);
    getIntegerv(kProjectionStackDepth, &s.projectionDepth);
    return s;
}

// A small mesh as the mesh routine sends it: arrays of positions, normals and coordinates.
const GLfloat kPositions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
// The four normals all differ and have length 1 (0.6 and 0.8 give 0.36 + 0.64), so the current
// normal left after a sequence tells which corner it came from.
const GLfloat kNormals[] = {0, 0, 1, 0, 1, 0, 1, 0, 0, 0.6f, 0.8f, 0};
const GLfloat kTexCoords[] = {0, 0, 1, 0, 0, 1, 0.25f, 0.75f};
// Two triangles sharing the edge 1-2. The list ends with corner 3, which is why the array sequence
// below sends the fourth normal and the fourth coordinate afterwards.
const GLuint kCorners[] = {0, 1, 2, 2, 1, 3};

// Each coordinate goes before its vertex, because glVertex takes the attributes current at that
// moment. The last one sent, (1, 1), stays current afterwards, and the line loop sequence relies
// on this.
void quad(const Gl11& gl) {
    gl.texCoord2f(0, 1);
    gl.vertex3f(-1, -1, 0);
    gl.texCoord2f(0, 0);
    gl.vertex3f(-1, 1, 0);
    gl.texCoord2f(1, 0);
    gl.vertex3f(1, 1, 0);
    gl.texCoord2f(1, 1);
    gl.vertex3f(1, -1, 0);
}

struct Sequence {
    const char* name;
    // A plain function pointer: the lambdas in the table capture nothing and so convert to it. A
    // sequence can therefore depend only on its argument and on the constants of this file, which
    // keeps its two runs alike.
    void (*run)(const Gl11& gl);
};

const Sequence kSequences[] = {
    {"a colour set before glBegin holds for every vertex and after glEnd",
     [](const Gl11& gl) {
         gl.color3f(0.2f, 0.4f, 0.6f);
         gl.begin(GL_TRIANGLES);
         gl.vertex3f(0, 0, 0);
         gl.vertex3f(1, 0, 0);
         gl.vertex3f(0, 1, 0);
         gl.end();
     }},
    {"attributes sent inside glBegin outlive glEnd; glColor3f puts alpha back to 1",
     [](const Gl11& gl) {
         gl.color4f(0.1f, 0.2f, 0.3f, 0.4f);
         gl.begin(GL_QUADS);
         const GLfloat normal[] = {0.0f, 1.0f, 0.0f};
         gl.normal3fv(normal);
         quad(gl);
         // Sent after the fourth vertex, so no corner is drawn in it, yet it is the current colour
         // once glEnd returns: (0.5, 0.25, 0.125, 1), with the earlier alpha of 0.4 gone.
         gl.color3f(0.5f, 0.25f, 0.125f);
         gl.end();
     }},
    {"a line loop takes the texture coordinate sent last, and keeps it",
     [](const Gl11& gl) {
         gl.begin(GL_QUADS);
         quad(gl);
         gl.end();
         // No coordinate is sent for the loop, so all three vertices use the quad's last one and
         // (1, 1) must still be current at the end.
         gl.begin(GL_LINE_LOOP);
         gl.vertex3f(0, 0, 0);
         gl.vertex3f(1, 0, 0);
         gl.vertex3f(1, 1, 0);
         gl.end();
     }},
    {"an array draw, then the last corner's normal and coordinate sent, as the mesh routine does",
     [](const Gl11& gl) {
         gl.enableClientState(GL_VERTEX_ARRAY);
         gl.enableClientState(GL_NORMAL_ARRAY);
         gl.enableClientState(GL_TEXTURE_COORD_ARRAY);
         gl.vertexPointer(3, GL_FLOAT, 0, kPositions);
         gl.normalPointer(GL_FLOAT, 0, kNormals);
         gl.texCoordPointer(2, GL_FLOAT, 0, kTexCoords);
         gl.drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, kCorners);
         gl.disableClientState(GL_TEXTURE_COORD_ARRAY);
         gl.disableClientState(GL_NORMAL_ARRAY);
         gl.disableClientState(GL_VERTEX_ARRAY);
         // GL leaves the current normal and coordinate undefined after a draw that had those
         // arrays enabled. Sending them here makes the two sides comparable: offset 9 is the
         // fourth normal, (0.6, 0.8, 0), and offset 6 the fourth coordinate, (0.25, 0.75).
         gl.normal3fv(kNormals + 9);
         gl.texCoord2fv(kTexCoords + 6);
     }},
    {"translations, scales and rotations about each axis and a slanted one compose as GL's",
     [](const Gl11& gl) {
         gl.translatef(-1.5f, 0.5f, -5.0f);
         gl.rotatef(12.0f, 1, 0, 0);
         gl.rotatef(42.0f, 0, 1, 0);
         gl.rotatef(-170.0f, 0, 0, 1);
         gl.scalef(0.05f, 0.05f, 0.05f);
         gl.rotatef(-123.456f, -1, 0, 0);
         // More than two full turns: 987.6 - 720 leaves 267.6 degrees, here about the negative y
         // axis.
         gl.rotatef(987.6f, 0, -1, 0);
         gl.translatef(2.0f, 0.0f, -7.0f);
         // This axis is not of unit length (0.09 + 0.16 + 0.25 = 0.5, so about 0.707), and
         // glRotatef has to normalise it before building the matrix.
         gl.rotatef(33.3f, 0.3f, 0.4f, 0.5f);
         gl.scalef(14.3f, 1.7f, 1.0f);
     }},
    {"the projection stack is apart from the modelview stack",
     [](const Gl11& gl) {
         gl.matrixMode(GL_PROJECTION);
         gl.loadIdentity();
         gl.scalef(2.0f, 3.0f, 4.0f);
         // From here the projection stack is 2 deep while the modelview stack stays at 1. The
         // translation changes only the pushed copy, and the rotation after the mode switch must
         // leave the projection matrix alone.
         gl.pushMatrix();
         gl.translatef(1, 2, 3);
         gl.matrixMode(GL_MODELVIEW);
         gl.rotatef(30.0f, 0, 0, 1);
     }},
    {"glPopMatrix brings back the matrix of the matching glPushMatrix",
     [](const Gl11& gl) {
         gl.translatef(0, 0, -20.24f);
         gl.pushMatrix();
         gl.scalef(14.3f, 1.7f, 1);
         gl.pushMatrix();
         gl.loadIdentity();
         gl.rotatef(45.0f, 0, 1, 0);
         // Two pushes and one pop leave a depth of 2, with the translated and scaled matrix on top
         // again; the identity and the 45 degree turn are discarded.
         gl.popMatrix();
     }},
    {"glLoadMatrixf replaces the current matrix of either stack",
     [](const Gl11& gl) {
         // Column by column, as GL takes it: 10, 11, 12 is the translation. The scale by 2 that
         // follows doubles the first three columns, turning 9.5 into 19 and -1 into -2, and leaves
         // the fourth as it is.
         const GLfloat m[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9.5f, -1, 10, 11, 12, 1};
         const GLfloat p[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, -1.002f, -1, 0, 0, -0.2f, 0};
         gl.translatef(1, 2, 3);
         gl.pushMatrix();
         gl.loadMatrixf(m);
         gl.scalef(2, 2, 2);
         gl.matrixMode(GL_PROJECTION);
         gl.loadMatrixf(p);
         gl.rotatef(10.0f, 0, 0, 1);
     }},
    {"a push beyond the stack's depth is refused with a stack overflow",
     [](const Gl11& gl) {
         // One matrix is there at the start, so the last of these pushes is one too many. With a
         // depth of 4, say, three pushes would succeed and the fourth be refused, leaving x moved
         // by 4. Both sides agree only if real GL's modelview stack is exactly kMatrixStackDepth
         // deep.
         for (int i = 0; i < kMatrixStackDepth; ++i) {
             gl.translatef(1, 0, 0);
             gl.pushMatrix();
         }
     }},
    {"a pop of the last matrix is refused with a stack underflow",
     [](const Gl11& gl) {
         gl.matrixMode(GL_PROJECTION);
         gl.translatef(1, 2, 3);
         // The only matrix has to survive the refused pop, with its translation, and the depth has
         // to stay 1.
         gl.popMatrix();
     }},
    {"enable bits, blend factors and the depth function",
     [](const Gl11& gl) {
         gl.enable(GL_BLEND);
         gl.enable(GL_DEPTH_TEST);
         gl.enable(GL_TEXTURE_2D);
         gl.disable(GL_DEPTH_TEST);
         gl.blendFunc(GL_DST_COLOR, GL_ZERO);
         gl.depthFunc(GL_LESS);
     }},
    {"between glBegin and glEnd a matrix or enable call is refused",
     [](const Gl11& gl) {
         gl.begin(GL_TRIANGLES);
         // This and the translation must change nothing and leave an invalid operation error,
         // while the colour, which is allowed here, does take effect.
         gl.enable(GL_BLEND);
         gl.translatef(1, 2, 3);
         gl.color3f(0.5f, 0.5f, 0.5f);
         gl.end();
     }},
    {"glEnd without glBegin is refused",
     [](const Gl11& gl) {
         gl.color3f(0.3f, 0.3f, 0.3f);
         gl.end();
     }},
};

// Compares exactly, without a tolerance, so the layer's matrix arithmetic has to round as real
// GL's does. Elements are checked one by one without stopping, so a failure shows every one that
// differs.
void expectSame(const char* field, const float* want, const float* got, int n,
                const std::string& which) {
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(want[i], got[i])
            << which << ": " << field << "[" << i << "], GL " << want[i] << ", layer " << got[i];
    }
}

}  // namespace

// Both runs of a sequence start from a newly created context, so nothing leaks from one sequence
// into the next. The system's state is copied out before its context goes, and only then is the
// layer's context made. A context that cannot be created ends the whole test, leaving later
// sequences unrun.
TEST(Gles2State, EverySequenceLeavesTheStateRealGl11Reports) {
    for (const Sequence& sequence : kSequences) {
        std::string error;
        ASSERT_TRUE(createSystemGlContext(64, 64, error)) << error;
        const Gl11 gl = systemGl();
        sequence.run(gl);
        const LayerState want = readSystemState();
        destroyOffscreenContext();

        ASSERT_TRUE(createOffscreenContext(64, 64, error)) << error;
        sequence.run(kLayer);
        // What the layer's own glGet says first: readLayerState clears the error.
        const LayerState told = readByGlGet(glGetFloatv, glGetIntegerv, glIsEnabled);
        LayerState got;
        readLayerState(got);
        destroyOffscreenContext();

        const std::string which = sequence.name;
        expectSame("colour", want.colour, got.colour, 4, which);
        expectSame("normal", want.normal, got.normal, 3, which);
        expectSame("texture coordinate", want.texCoord, got.texCoord, 4, which);
        expectSame("modelview", want.modelview, got.modelview, 16, which);
        expectSame("projection", want.projection, got.projection, 16, which);
        EXPECT_EQ(want.modelviewDepth, got.modelviewDepth) << which;
        EXPECT_EQ(want.projectionDepth, got.projectionDepth) << which;
        EXPECT_EQ(want.matrixMode, got.matrixMode) << which;
        EXPECT_EQ(want.blend, got.blend) << which;
        EXPECT_EQ(want.depthTest, got.depthTest) << which;
        EXPECT_EQ(want.texture2D, got.texture2D) << which;
        EXPECT_EQ(want.blendSource, got.blendSource) << which;
        EXPECT_EQ(want.blendDestination, got.blendDestination) << which;
        EXPECT_EQ(want.depthFunc, got.depthFunc) << which;
        EXPECT_EQ(want.error, got.error) << which;

        // The same real GL values are now held against what the layer's glGet routines said. The
        // stack depths and the error are left out, as readByGlGet() does not fill them.
        const std::string byGet = which + ", through the layer's glGet";
        expectSame("colour", want.colour, told.colour, 4, byGet);
        expectSame("normal", want.normal, told.normal, 3, byGet);
        expectSame("texture coordinate", want.texCoord, told.texCoord, 4, byGet);
        expectSame("modelview", want.modelview, told.modelview, 16, byGet);
        expectSame("projection", want.projection, told.projection, 16, byGet);
        EXPECT_EQ(want.matrixMode, told.matrixMode) << byGet;
        EXPECT_EQ(want.blend, told.blend) << byGet;
        EXPECT_EQ(want.depthTest, told.depthTest) << byGet;
        EXPECT_EQ(want.texture2D, told.texture2D) << byGet;
        EXPECT_EQ(want.blendSource, told.blendSource) << byGet;
        EXPECT_EQ(want.blendDestination, told.blendDestination) << byGet;
        EXPECT_EQ(want.depthFunc, told.depthFunc) << byGet;
    }
}

// Once the layer stops with its context, no entry point of that context is left to call: a late
// GL call faults at once instead of drawing into a context that is gone; a new context fills the
// table afresh.
TEST(Gles2State, StoppingTheLayerEmptiesItsEntryPoints) {
    static const Es2Api empty{};
    // The second round shows that a new context fills the table again after a stop has emptied it,
    // and that the next stop empties it too.
    for (int round = 1; round <= 2; ++round) {
        std::string error;
        ASSERT_TRUE(createOffscreenContext(64, 64, error)) << error;
        // This proves only that some entry is filled; the clear below then makes a real call while
        // the context is alive.
        EXPECT_NE(std::memcmp(&es2, &empty, sizeof es2), 0) << "round " << round;
        glClear(GL_COLOR_BUFFER_BIT);
        destroyOffscreenContext();
        // Walks the table as a plain array of pointers, which holds only while Es2Api consists of
        // nothing but function pointers, each the size of a void*. A member of another kind would
        // break both the count and the indices.
        const void* const* entries = reinterpret_cast<const void* const*>(&es2);
        for (size_t i = 0; i < sizeof es2 / sizeof(void*); ++i) {
            EXPECT_EQ(entries[i], nullptr) << "round " << round << ": entry " << i;
        }
        // The call runs in a child process, so its crash ends only that child and the loop can go
        // on to the next round.
        EXPECT_DEATH(glClear(GL_COLOR_BUFFER_BIT), "") << "a call after the stop";
    }
}
