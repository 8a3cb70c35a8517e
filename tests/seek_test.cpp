// Moving the show to any moment: the times the viewer gives, the show's last moment, and the run-up
// from the start, whose frames after the move must be those of the show played to that moment.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "build_dirs.h"
#include "render/frame_state.h"
#include "shell/run_up.h"
#include "shell/show_run.h"
#include "shell/timeline.h"
#include "shell/virtual_clock.h"

TEST(ShowTime, SecondsAndMinutesAreReadAndNothingElse) {
    const struct {
        const char* text;
        bool ok;
        double seconds;
    } cases[] = {
        {"0", true, 0.0},       {"72", true, 72.0},  {"72.5", true, 72.5},  {"1:12", true, 72.0},
        {"1:12.5", true, 72.5}, {"0:05", true, 5.0}, {"2:18", true, 138.0}, {"10:00", true, 600.0},
        {"1:5", false, 0},      {"", false, 0},      {"-1", false, 0},      {"+1", false, 0},
        {" 1", false, 0},       {"1 ", false, 0},    {"1s", false, 0},      {"abc", false, 0},
        {"inf", false, 0},      {"nan", false, 0},   {"1e400", false, 0},   {"1:60", false, 0},
        {"1:", false, 0},       {":12", false, 0},   {"1:-5", false, 0},    {"1.5:00", false, 0},
        {"1:2:3", false, 0},    {"0x10", false, 0},  {"72.", false, 0},     {".5", false, 0},
        {"1:05.", false, 0},    {"1:005", false, 0},
    };
    for (const auto& c : cases) {
        double seconds = -1.0;
        EXPECT_EQ(parseShowTime(c.text, seconds), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(seconds, c.seconds) << '"' << c.text << '"';
        }
    }
    EXPECT_EQ(formatShowTime(0.0), "0:00.0");
    EXPECT_EQ(formatShowTime(72.46), "1:12.5");
    EXPECT_EQ(formatShowTime(59.96), "1:00.0");
    EXPECT_EQ(formatShowTime(138.883), "2:18.9");
}

// The last frame a move may reach is the one after which the timeline still finds the show
// running: two frames before the pass that ends it.
TEST(ShowTime, TheLastFrameIsTheLastOneBeforeTheEndRow) {
    const struct {
        int fps;
        SoundFormat sound;
        int last;
    } cases[] = {
        {60, kDefaultSoundFormat, 8333}, {50, kDefaultSoundFormat, 6944}, {60, {22050, 1}, 33333}};
    for (const auto& c : cases) {
        const uint32_t rate = byteRateOf(c.sound), frameBytes = sampleFrameBytesOf(c.sound);
        EXPECT_EQ(lastShowFrame(c.fps, c.sound), c.last) << c.fps << " fps, " << rate << " B/s";
        EXPECT_LE(positionAfterFrame(c.last, c.fps, rate, frameBytes), showEndPosition);
        EXPECT_GT(positionAfterFrame(c.last + 1, c.fps, rate, frameBytes), showEndPosition);
    }
    ShowPlan plan;
    planShow(60, kDefaultSoundFormat, plan);
    EXPECT_EQ(lastShowFrame(60, kDefaultSoundFormat), plan.lastFrame - 2);
    EXPECT_EQ(frameAtTime(0.0, 60), 0);
    EXPECT_EQ(frameAtTime(72.5, 60), 4350);
    EXPECT_EQ(frameAtTime(10.0 / 120, 60), 5);  // halves go up
}

static std::map<int, bool> framesWanted;
static std::map<int, std::vector<uint8_t>> framesKept;
static void keepFrame(int frame) {
    if (framesWanted.count(frame) == 0) return;
    std::vector<uint8_t>& rgb = framesKept[frame];
    rgb.resize(frameBytes());
    readFrame(rgb.data());
}

// The frame after which the timeline first sees a position past the threshold.
static int frameCrossing(uint32_t threshold) {
    int frame = 0;
    while (positionAfterFrame(frame, 60, 176400, 4) <= threshold) ++frame;
    return frame;
}

// One show: played from its start with the frames after each target drawn in full, then moved
// to each target in an order that makes every move come from later scenes (the towers of scene 1
// leave the clear colour's alpha at 0, the blast its random source run on), and drawn again.
TEST(RunUp, FramesAfterAMoveAreThoseOfTheShowPlayedThere) {
    ASSERT_EQ(chdir(kBinaryDir), 0);          // data/ as the show finds it in the build tree
    const int cut = frameCrossing(12900000);  // scene 6 to scene 1
    const int lastFrame = lastShowFrame(60, kDefaultSoundFormat);
    const struct {
        const char* what;
        int frame;
        int compared;  // frames drawn after it
    } targets[] = {
        {"the start", 0, 3},
        {"inside scene 6", 4350, 3},
        {"just before the cut to scene 1", cut - 1, 3},
        {"on the cut to scene 1", cut, 3},
        {"inside scene 1", cut + 200, 3},
        {"the last second", lastFrame - 60, 3},
        {"the last frame", lastFrame, 1},  // the frame after it ends the show
    };
    ShowPlan plan;
    planShow(60, kDefaultSoundFormat, plan);
    std::string error;
    ASSERT_TRUE(openShow(plan, error)) << error;
    setPresentHook(keepFrame);

    std::map<int, bool>& wanted = framesWanted;
    for (const auto& t : targets) {
        for (int n = 1; n <= t.compared; ++n) wanted[t.frame + n] = true;
    }
    const int last = wanted.rbegin()->first;
    bool full = true;
    while (framesRun() < last) {
        const bool want = wanted.count(framesRun() + 1) != 0;
        if (want != full) setFullView(want);
        full = want;
        ASSERT_FALSE(runFrame()) << "the show ended at frame " << framesRun();
    }
    // The next pass would end the show (and free its meshes): the moves must rewind that too.
    ASSERT_EQ(showFinished, 1);
    ASSERT_EQ(framesKept.size(), wanted.size());
    const std::map<int, std::vector<uint8_t>> played = framesKept;

    setFullView(true);
    const int order[] = {5, 0, 4, 1, 3, 2, 0, 6};
    for (int index : order) {
        const auto& t = targets[index];
        SCOPED_TRACE(t.what);
        framesKept.clear();
        seekShow(t.frame);
        EXPECT_EQ(framesRun(), t.frame);
        for (int n = 1; n <= t.compared; ++n) {
            const int frame = t.frame + n;
            ASSERT_FALSE(runFrame()) << "frame " << frame;
            ASSERT_EQ(framesKept.count(frame), 1u) << "frame " << frame << " was not drawn";
            if (frame < plan.lastFrame) {
                EXPECT_EQ(sceneId, plan.scenes[static_cast<size_t>(frame) + 1])
                    << "after frame " << frame;
            }
            const std::vector<uint8_t>& got = framesKept[frame];
            const std::vector<uint8_t>& expected = played.at(frame);
            size_t differ = 0;
            for (size_t i = 0; i < got.size(); ++i) differ += got[i] != expected[i];
            EXPECT_EQ(differ, 0u) << "frame " << frame << " (scene "
                                  << int{plan.scenes[static_cast<size_t>(frame)]} << ")";
        }
    }
    EXPECT_TRUE(runFrame()) << "the pass after the last frame does not end the show";
    closeShow();
}
