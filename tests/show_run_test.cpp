// A show run on the virtual clock: the frame times and positions it gives, and the headless run's
// frame passes driven by it from the start to the show's end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "build_dirs.h"
#include "music/sound_format.h"
#include "render/frame_state.h"
#include "shell/loop.h"
#include "shell/show_run.h"
#include "shell/timeline.h"
#include "shell/virtual_clock.h"

TEST(VirtualClock, FrameTimesAndPositionsFollowTheFormulas) {
    const struct {
        int fps;
        int64_t frame;
        uint32_t timeMs;
        uint32_t byteRate, sampleFrameBytes, position;
    } cases[] = {
        {60, 0, 0, 176400, 4, 0},
        {60, 1, 17, 176400, 4, 2996},  // 2998.8 bytes: down to a whole sample frame
        {60, 2, 33, 176400, 4, 5820},
        {60, 3, 50, 176400, 4, 8820},
        {60, 60, 1000, 176400, 4, 176400},
        {60, 8333, 138883, 176400, 4, 24498960},
        {60, 8334, 138900, 176400, 4, 24501960},  // the first past the end row
        {50, 1, 20, 176400, 4, 3528},
        {50, 6944, 138880, 176400, 4, 24498432},
        {50, 6945, 138900, 176400, 4, 24501960},
        {16, 1, 63, 176400, 4, 11112},  // 62.5 ms: halves go up
        {16, 3, 188, 176400, 4, 33160},
        {60, 1, 17, 44100, 2, 748},  // 22,050 Hz mono: 749.7 bytes
        {60, 1, 17, 48000 * 4, 4, 3264},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(frameTimeMs(c.frame, c.fps), c.timeMs)
            << "fps " << c.fps << ", frame " << c.frame;
        EXPECT_EQ(positionAfterFrame(c.frame, c.fps, c.byteRate, c.sampleFrameBytes), c.position)
            << "fps " << c.fps << ", frame " << c.frame << ", " << c.byteRate << " bytes/s";
    }
}

static std::vector<float> stepsSeen;
static std::vector<int> scenesSeen;
static void recordPresent(int frame) {
    EXPECT_EQ(frame, static_cast<int>(stepsSeen.size()) + 1);
    stepsSeen.push_back(frameStep);
    scenesSeen.push_back(sceneId);
}

// The headless run's frame passes on the virtual clock (demo-capture's, the page's frame mode's):
// the step each frame gets, the scenes drawn (which the positions after each frame pick), and the
// pass that ends the show.
TEST(ShowRun, FramePassesRunOnTheVirtualClockUntilTheShowEnds) {
    // data/ as the show finds it in the build tree, once the assets exist.
    ASSERT_EQ(chdir(kBinaryDir), 0);
    const struct {
        int fps;
        int lastFrame;
    } cases[] = {{60, 8335}, {50, 6946}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fps);
        // The second case plans after a whole show has run: planning rewinds it to the start.
        ShowPlan plan;
        planShow(c.fps, kDefaultSoundFormat, plan);
        EXPECT_EQ(plan.lastFrame, c.lastFrame);
        EXPECT_EQ(sceneId, 8);
        EXPECT_EQ(fadeLevel, 0.0f);
        EXPECT_EQ(spinAngle, 0.3f);
        EXPECT_EQ(showFinished, 0);

        std::string error;
        ASSERT_TRUE(openShow(plan, error)) << error;
        setFullView(false);
        stepsSeen.clear();
        scenesSeen.clear();
        setPresentHook(recordPresent);
        int frames = 0;
        while (!runFrame()) ASSERT_LT(++frames, 20000);
        closeShow();

        // The pass after the one whose position passed the end row ends the show.
        const int last = static_cast<int>(stepsSeen.size());
        EXPECT_EQ(last, c.lastFrame);
        EXPECT_GT(positionAfterFrame(last - 1, c.fps, 176400, 4), showEndPosition);
        EXPECT_LE(positionAfterFrame(last - 2, c.fps, 176400, 4), showEndPosition);
        for (int n = 1; n <= last; ++n) {
            ASSERT_EQ(stepsSeen[n - 1],
                      frameStepFor(frameTimeMs(n - 1, c.fps), frameTimeMs(n, c.fps)))
                << "frame " << n;
            ASSERT_EQ(scenesSeen[n - 1], plan.scenes[n]) << "frame " << n;
        }
        const std::vector<SceneSpan> spans = sceneSpans(plan);
        std::vector<int> order;
        for (const SceneSpan& span : spans) order.push_back(span.scene);
        EXPECT_EQ(order, (std::vector<int>{8, 6, 3, 5, 10, 2, 11, 7, 6, 1, 10, 9, 4}));
    }
}
