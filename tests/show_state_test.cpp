// The show's carried state taken at one moment and put back at another: the frames drawn after a
// restore must be those drawn after the save, byte for byte, whatever was drawn in between.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "build_dirs.h"
#include "render/scene.h"
#include "shell/show_run.h"
#include "shell/show_state.h"

static_assert(std::is_trivially_copyable<ShowState>::value, "ShowState is a plain value");

static bool keeping;
static std::vector<std::vector<uint8_t>> framesKept;
static void keepFrame(int) {
    if (!keeping) return;
    framesKept.emplace_back(frameBytes());
    readFrame(framesKept.back().data());
}

// Runs the next frames, drawn in full, and returns them.
static std::vector<std::vector<uint8_t>> runFrames(int count) {
    framesKept.clear();
    keeping = true;
    for (int n = 0; n < count; ++n) {
        EXPECT_FALSE(runFrame()) << "the show ended at frame " << framesRun();
    }
    keeping = false;
    return framesKept;
}

static int firstFrameOf(const ShowPlan& plan, int scene) {
    for (const SceneSpan& span : sceneSpans(plan)) {
        if (span.scene == scene) return span.first;
    }
    return 0;
}

// Saved at a frame, the frames after it kept; then the show runs on (through other scenes, where
// the case asks: those frames only carry the state, as a seek's run-up does), GL is rewound, the
// state restored, and the same frames run again. Each case's frames in between change what a
// forgotten piece would carry into the frames compared: the strobes, the random source (scene 8),
// the fade on a scene change, the tower's column and the transparent clear colour (scene 1), the
// face's flip-book (scene 9), and the GL state each layer leaves.
TEST(ShowState, FramesAfterARestoreAreThoseAfterTheSave) {
    ASSERT_EQ(chdir(kBinaryDir), 0);  // data/ as the show finds it in the build tree
    frameWidth = 320;
    frameHeight = 240;
    ShowPlan plan;
    planShow(60, kDefaultSoundFormat, plan);
    std::string error;
    ASSERT_TRUE(openShow(plan, error)) << error;
    setPresentHook(keepFrame);

    const int toScene6 = firstFrameOf(plan, 6), toScene1 = firstFrameOf(plan, 1);
    const int toScene9 = firstFrameOf(plan, 9), toScene4 = firstFrameOf(plan, 4);
    ASSERT_TRUE(toScene6 > 0 && toScene1 > toScene6 && toScene9 > toScene1 && toScene4 > toScene9);
    const struct {
        const char* what;
        int saveAt;
        int compared;  // frames after the save
        int between;   // frames run between the save and the restore, the compared among them
    } cases[] = {
        {"inside scene 8", 300, 6, 6},
        {"over the change from scene 8 to 6", toScene6 - 3, 6, 6},
        {"from scene 6 to after scene 1 was drawn", toScene1 - 4, 3, 40},
        {"from scene 1 to after scene 10 was drawn", toScene1 + 100, 3, toScene9 - toScene1 - 150},
        {"from scene 9 to after scene 4 was drawn", toScene4 - 3, 3, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        seekShow(c.saveAt);
        ShowState saved;
        std::memset(static_cast<void*>(&saved), 0, sizeof saved);  // padding too, for memcmp
        saveShowState(saved);
        const std::vector<std::vector<uint8_t>> expected = runFrames(c.compared);
        setFullView(false);
        setStateOnly(true);
        for (int n = c.compared; n < c.between; ++n) ASSERT_FALSE(runFrame());
        setStateOnly(false);
        setFullView(true);
        // GL as a seek's rewind leaves it: blending off, no picture bound, the set-up's colour
        // and matrices, where a frame's end leaves the strobe's.
        rewindGlState(frameWidth, frameHeight);

        restoreShowState(saved);
        ShowState restored;
        std::memset(static_cast<void*>(&restored), 0, sizeof restored);
        saveShowState(restored);
        EXPECT_EQ(std::memcmp(&restored, &saved, sizeof saved), 0) << "read back after the restore";
        ASSERT_EQ(framesRun(), c.saveAt);
        const std::vector<std::vector<uint8_t>> got = runFrames(c.compared);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t n = 0; n < got.size(); ++n) {
            size_t differ = 0;
            for (size_t i = 0; i < got[n].size(); ++i) differ += got[n][i] != expected[n][i];
            EXPECT_EQ(differ, 0u) << "frame " << c.saveAt + 1 + static_cast<int>(n) << " (scene "
                                  << int{plan.scenes[static_cast<size_t>(c.saveAt) + 1 + n]}
                                  << "): bytes that differ";
        }
    }
    closeShow();
}
