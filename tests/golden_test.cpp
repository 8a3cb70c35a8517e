// The show's own frames against stored ones: one frame from the middle of each scene's first
// appearance (the contact sheet's), drawn on the capture's clock at 60 fps with the generated
// kit, compared with tests/golden/sceneNN.png; and the letterbox of each. scripts/update-golden
// stores new frames (it runs this test with DEMO_GOLDEN_UPDATE set).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "build_dirs.h"
#include "golden_frames.h"

using namespace golden;

namespace {

// llvmpipe draws the same bytes for the same binary; a build with other flags may round a float
// differently and move an edge by a pixel or a colour by a level.
constexpr int kLevels = 3;              // per channel
constexpr double kShareWithin = 0.999;  // of the pixels, every channel within kLevels
constexpr int kBand = 50;               // rows of the letterbox at the bottom and at the top

}  // namespace

TEST(GoldenFrames, EachSceneLooksAsStoredInsideABlackLetterbox) {
    // data/ as the show finds it in the build tree.
    ASSERT_EQ(chdir(kBinaryDir), 0);
    std::vector<Frame> frames;
    std::string error;
    ASSERT_TRUE(runShow(frames, error)) << error;
    const bool update = std::getenv("DEMO_GOLDEN_UPDATE") != nullptr;

    for (const Frame& frame : frames) {
        const std::string which =
            "scene " + std::to_string(frame.scene) + ", frame " + std::to_string(frame.number);
        // The bands keep the cleared black; the picture between them shows something.
        int bandPixels = 0, lit = 0;
        for (int y = 0; y < kShowHeight; ++y) {
            const bool band = y < kBand || y >= kShowHeight - kBand;
            for (int x = 0; x < kShowWidth; ++x) {
                const uint8_t* p = &frame.rgb[static_cast<size_t>((y * kShowWidth + x) * 3)];
                const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
                if (band && !black) ++bandPixels;
                if (!band && !black) ++lit;
            }
        }
        EXPECT_EQ(bandPixels, 0) << which << ": pixels drawn in the letterbox bands";
        EXPECT_GT(lit, kShowWidth * (kShowHeight - 2 * kBand) / 10)
            << which << ": the picture is mostly black";

        if (update) {
            if (HasFailure()) continue;  // a broken letterbox is not stored
            fs::create_directories(goldenPath(frame.scene).parent_path());
            EXPECT_TRUE(writePng(goldenPath(frame.scene).c_str(), frame.rgb.data(), kShowWidth,
                                 kShowHeight, true, error))
                << error;
            continue;
        }
        std::vector<uint8_t> stored;
        if (!readPng(goldenPath(frame.scene), stored, error)) {
            ADD_FAILURE() << which << ": " << error << " (scripts/update-golden stores it)";
            continue;
        }
        const Difference d = compareFrames(frame.rgb, stored, kLevels);
        const int pixels = kShowWidth * kShowHeight;
        std::printf("%s: %d of %d pixels more than %d levels off, largest difference %d\n",
                    which.c_str(), d.beyond, pixels, kLevels, d.largest);
        if (d.beyond > pixels * (1.0 - kShareWithin)) {
            ADD_FAILURE() << which << ": " << d.beyond << " pixels more than " << kLevels
                          << " levels off " << goldenPath(frame.scene).string() << " (largest "
                          << d.largest << "); this frame is in " << keepForInspection(frame);
        }
    }
}
