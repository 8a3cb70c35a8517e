// The frame clock, the timeline, key translation and the view set-up.
#include <GL/gl.h>
#include <SDL.h>

#include <cmath>

#include "gl_context.h"
#include "platform/clock.h"
#include "render/frame_state.h"
#include "render/scene.h"
#include "shell/loop.h"
#include "shell/player.h"
#include "shell/timeline.h"
#include "shell/window.h"

TEST(FrameClock, StepIsElapsedMillisecondsInUnitsOf75) {
    const struct {
        uint32_t previous, now;
        float step;
    } cases[] = {
        {1000, 1000, 0.0f}, {1000, 1016, 0.21333334f}, {1000, 1075, 1.0f},
        {1000, 1150, 2.0f}, {1000, 2000, 13.333334f},  {0xFFFFFFF0u, 0x00000020u, 0.64f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(frameStepFor(c.previous, c.now), c.step)
            << "previous " << c.previous << ", now " << c.now;
    }
}

TEST(Timeline, PositionPicksSceneEndAndFade) {
    const struct {
        int sceneBefore;
        uint32_t position;
        int scene;
        bool finished;
        bool fadeReset;
    } cases[] = {
        {8, 0, 8, false, false},         {5, 0, 5, false, false},
        {8, 1, 8, false, false},         {8, 2600000, 8, false, false},
        {8, 2600001, 6, false, true},    {6, 3200000, 6, false, false},
        {6, 3200001, 3, false, true},    {3, 3900001, 5, false, true},
        {5, 4500001, 10, false, true},   {10, 5100001, 2, false, true},
        {2, 7900001, 11, false, true},   {11, 9000001, 7, false, true},
        {7, 11600001, 6, false, true},   {6, 12900001, 1, false, true},
        {1, 15500001, 10, false, true},  {10, 16700001, 9, false, true},
        {9, 19300000, 9, false, false},  {9, 19300001, 4, false, true},
        {4, 24500000, 4, false, false},  {4, 24500001, 4, true, false},
        {8, 0xFFFFFFFFu, 4, true, true}, {2, 4600000, 10, false, true},
        {6, 3000000, 6, false, false},   {6, 3100000, 6, false, false},
    };
    for (const auto& c : cases) {
        sceneId = c.sceneBefore;
        showFinished = 0;
        fadeLevel = 0.5f;
        updateTimeline(c.position);
        EXPECT_EQ(sceneId, c.scene) << "from scene " << c.sceneBefore << " at " << c.position;
        EXPECT_EQ(showFinished == 1, c.finished) << "at " << c.position;
        EXPECT_EQ(fadeLevel == 0.0f, c.fadeReset)
            << "from scene " << c.sceneBefore << " at " << c.position;
    }
}

TEST(Timeline, FinishedStaysSetWhenThePositionFallsBack) {
    showFinished = 0;
    updateTimeline(24500001);
    updateTimeline(100);
    EXPECT_EQ(showFinished, 1);
    EXPECT_EQ(sceneId, 8);
}

TEST(Keys, SdlKeysBecomeVirtualKeyCodes) {
    const struct {
        SDL_Keycode sdl;
        int vk;
    } cases[] = {
        {SDLK_ESCAPE, 27}, {SDLK_a, 65},     {SDLK_z, 90},        {SDLK_0, 48},
        {SDLK_9, 57},      {SDLK_SPACE, 32}, {SDLK_RETURN, 13},   {SDLK_LEFT, 37},
        {SDLK_DOWN, 40},   {SDLK_F1, 112},   {SDLK_F12, 123},     {SDLK_LSHIFT, 16},
        {SDLK_KP_5, 101},  {SDLK_KP_0, 96},  {SDLK_AUDIOPLAY, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(virtualKeyFromSdl(c.sdl), c.vk) << SDL_GetKeyName(c.sdl);
    }
}

TEST(Keys, CodesOutsideTheTableChangeNothing) {
    for (int& key : keyDown) key = 0;
    windowProc({WindowMessage::KeyDown, 256, 0});
    windowProc({WindowMessage::KeyDown, -1, 0});
    windowProc({WindowMessage::KeyDown, 27, 0});
    windowProc({WindowMessage::KeyDown, 27, 0});  // auto-repeat
    int down = 0;
    for (int key : keyDown) down += key;
    EXPECT_EQ(down, 1);
    EXPECT_EQ(keyDown[27], 1);
    windowProc({WindowMessage::KeyUp, 27, 0});
    EXPECT_EQ(keyDown[27], 0);
}

using View = GlContextTest;

static void expectProjection(double aspect) {
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    const double f = 1.0 / std::tan(22.5 * M_PI / 180.0);
    EXPECT_NEAR(m[0], f / aspect, 1e-6);
    EXPECT_NEAR(m[5], f, 1e-6);
    const double zNear = 0.10000000149011612, zFar = 100.0;
    EXPECT_NEAR(m[10], (zFar + zNear) / (zNear - zFar), 1e-6);
    EXPECT_NEAR(m[14], 2 * zFar * zNear / (zNear - zFar), 1e-6);
}

TEST_F(View, LetterboxAndProjectionFollowTheClientSize) {
    resizeView(800, 600);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 50);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 500);
    expectProjection(800.0 / 600.0);
    GLint mode;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}

TEST_F(View, ShortClientsKeepTheViewportButNotTheAspect) {
    resizeView(800, 600);
    resizeView(640, 0);  // minimised: taken as height 1, viewport height -99 refused
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[3], 500);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_VALUE));
    expectProjection(640.0);
    resizeView(300, 60);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 800);
    expectProjection(5.0);
}

// --fit and demo-capture --size: the picture scaled by one factor, centred, the aspect 4:3 at
// every client size; at 800 x 600 exactly the letterbox.
TEST_F(View, ScaledViewKeepsTheFrameWholeAndCentred) {
    const struct {
        int width, height;
        ViewBox picture;
    } cases[] = {
        {800, 600, {0, 50, 800, 500}},        {1024, 768, {0, 64, 1024, 640}},
        {1600, 1200, {0, 100, 1600, 1000}},   {1920, 1080, {240, 90, 1440, 900}},
        {3840, 2160, {480, 180, 2880, 1800}}, {1280, 1024, {0, 112, 1280, 800}},
        {1366, 768, {171, 64, 1024, 640}},    {1280, 800, {106, 66, 1067, 667}},
        {600, 800, {0, 212, 600, 375}},       {640, 0, {320, 0, 0, 0}},
    };
    scaleView = true;
    for (const auto& c : cases) {
        resizeView(c.width, c.height);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        const ViewBox got = {viewport[0], viewport[1], viewport[2], viewport[3]};
        const ViewBox want = c.picture;
        EXPECT_TRUE(got.x == want.x && got.y == want.y && got.width == want.width &&
                    got.height == want.height)
            << c.width << " x " << c.height << ": expected " << want.x << " " << want.y << " "
            << want.width << " " << want.height << ", got " << got.x << " " << got.y << " "
            << got.width << " " << got.height;
        expectProjection(800.0 / 600.0);
    }
    scaleView = false;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(View, FadeInCountsCallsAndStops) {
    const float expected[] = {0.1f,        0.2f,       0.3f,       0.4f,       0.5f,      0.6f,
                              0.70000005f, 0.8000001f, 0.9000001f, 1.0000001f, 1.0000001f};
    sceneId = 3;
    fadeLevel = 0.0f;
    for (float level : expected) {
        applyCamera();
        EXPECT_EQ(fadeLevel, level);
    }
}

TEST_F(View, CameraPresetsByScene) {
    glMatrixMode(GL_MODELVIEW);
    spinAngle = 33.0f;
    // The modelview matrix row by row: translation (x, y, -5) after pitch 12 and yaw 42 degrees
    // for scenes 1 and 7, scene 1 turned by spinAngle about z as well; the others only moved back.
    const struct {
        int scene;
        float rows[3][4];
    } cases[] = {
        {1,
         {{0.623254f, -0.404746f, 0.669131f, -1.5f},
          {0.649413f, 0.744573f, -0.154508f, 0.5f},
          {-0.435680f, 0.530840f, 0.726905f, -5.0f}}},
        {7,
         {{0.743145f, 0.0f, 0.669131f, -1.5f},
          {0.139120f, 0.978148f, -0.154508f, 0.5f},
          {-0.654508f, 0.207912f, 0.726905f, -5.0f}}},
        {2, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -5.0f}}},
        {8, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -5.0f}}},
        {11, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -5.0f}}},
    };
    for (const auto& c : cases) {
        sceneId = c.scene;
        applyCamera();
        GLfloat m[16];  // column by column
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 4; ++col) {
                const float expected = row < 3 ? c.rows[row][col] : (col == 3 ? 1.0f : 0.0f);
                EXPECT_NEAR(m[col * 4 + row], expected, 1e-5)
                    << "scene " << c.scene << ", row " << row << ", column " << col;
            }
        }
    }
}

TEST_F(View, SceneOutsideTheTableDrawsAClearedFrameAndStillTurns) {
    setInitialGlState(800, 600);
    resizeView(800, 600);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    sceneId = 12;
    spinAngle = 0.3f;
    frameStep = 1.0f;
    renderFrame();
    EXPECT_EQ(spinAngle, 2.3f);
    unsigned char pixel[4];
    glReadPixels(400, 300, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[2], 255);
    EXPECT_EQ(pixel[0], 0);
}

// Frames drawn since the show began, up to 10: scene 8's one applyCamera a frame raises the fade
// by 0.1.
static long framesDrawn() {
    return std::lround(fadeLevel * 10.0f);
}

// Each frame-pass case starts a show afresh: no end passed, no Escape seen, whatever cases ran
// before it in this process. The position the timeline reads is the music's, which is not
// playing: 0, scene 8 throughout.
class FramePass : public GlContextTest {
protected:
    void SetUp() override {
        GlContextTest::SetUp();
        rewindShow();
        escapePressed = false;
        keyDown[27] = 0;
    }
};

// Frames are slow on a software renderer: a tap of Escape whose press and release are both
// taken before the next frame pass must still end the show after that frame.
TEST_F(FramePass, ATapOfEscapeBetweenFramesEndsTheShowAfterTheNextFrame) {
    startFrameClock(0);
    EXPECT_FALSE(framePass(16));
    EXPECT_EQ(frameStep, 0.21333334f);
    windowProc({WindowMessage::KeyDown, 27, 0});
    windowProc({WindowMessage::KeyUp, 27, 0});
    EXPECT_TRUE(framePass(32));
    EXPECT_EQ(framesDrawn(), 2);
}

// Space holds the frames and the next Space lets them go on; the first frame after the pause
// steps by the time since the resume, not by the pause. A key held down (its repeated KeyDowns)
// is one press. The loop keeps the system's clock: the pause lasts a second of it.
TEST_F(FramePass, APauseDrawsNothingAndIsNotCountedIntoTheNextStep) {
    startFrameClock(clockMs());
    ASSERT_EQ(runLoopPass(), LoopPass::Frame);
    ASSERT_EQ(framesDrawn(), 1);

    for (int repeat = 0; repeat < 3; ++repeat) windowProc({WindowMessage::KeyDown, 32, 0});
    windowProc({WindowMessage::KeyUp, 32, 0});
    const float angle = spinAngle;
    const uint32_t pausedAt = clockMs();
    for (int pass = 0; clockMs() - pausedAt < 1000; ++pass) {
        ASSERT_EQ(runLoopPass(), LoopPass::Frame);
        ASSERT_TRUE(playerPaused());
        ASSERT_LT(pass, 1000000) << "the held passes do not wait";
    }
    EXPECT_EQ(framesDrawn(), 1) << "frames were drawn while paused";
    EXPECT_EQ(spinAngle, angle);

    windowProc({WindowMessage::KeyDown, 32, 0});
    windowProc({WindowMessage::KeyUp, 32, 0});
    EXPECT_EQ(runLoopPass(), LoopPass::Frame);
    EXPECT_FALSE(playerPaused());
    EXPECT_EQ(framesDrawn(), 2);
    EXPECT_LT(frameStep, frameStepFor(0, 500)) << "the first frame after the pause counted it";
}
