// The show through the GLES 2 layer against the show on the system's GL 1.1: the golden frames
// (one per scene) drawn here by render/ on the layer over Mesa's GLES 2, pixel by pixel against
// tests/golden/, which the default build's golden test holds to real GL 1.1's frames. The same
// driver rasterises both, so nearly every pixel agrees.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "build_dirs.h"
#include "golden_frames.h"

using namespace golden;

namespace {

constexpr int kLevels = 2;  // per channel: a difference of more than this counts
// Per scene, the largest share of the frame's pixels that may differ by more than kLevels: the
// share measured on llvmpipe, and a tenth more. What differs is scattered pixels a few levels
// apart, where dozens of dim additive quads each round a level differently. Quads split along one
// fixed diagonal instead of GL 1.1's choice put scene 1 at 15 % (the other diagonal: most scenes
// above 50 %).
constexpr double kMostDiffering[kSceneCount + 1] = {0,      0.0266, 0.0067, 0.0001, 0.0003, 0.0001,
                                                    0.0019, 0.0112, 0.0048, 0.0017, 0.0055, 0.0106};

}  // namespace

TEST(Gles2Frames, EverySceneDrawsAsOnGl11) {
    ASSERT_EQ(chdir(kBinaryDir), 0);  // data/ as the show finds it in the build tree
    std::vector<Frame> frames;
    std::string error;
    ASSERT_TRUE(runShow(frames, error)) << error;
    const int pixels = kShowWidth * kShowHeight;
    double worstShare = 0.0;
    int worstScene = 0;
    for (const Frame& frame : frames) {
        const std::string which =
            "scene " + std::to_string(frame.scene) + ", frame " + std::to_string(frame.number);
        std::vector<uint8_t> stored;
        if (!readPng(goldenPath(frame.scene), stored, error)) {
            ADD_FAILURE() << which << ": " << error;
            continue;
        }
        const Difference d = compareFrames(frame.rgb, stored, kLevels);
        const double share = static_cast<double>(d.beyond) / pixels;
        std::printf("%s: %d of %d pixels (%.4f %%) more than %d levels off GL 1.1, largest %d\n",
                    which.c_str(), d.beyond, pixels, 100.0 * share, kLevels, d.largest);
        if (share > worstShare || worstScene == 0) {
            worstShare = share;
            worstScene = frame.scene;
        }
        if (share > kMostDiffering[frame.scene]) {
            ADD_FAILURE() << which << ": " << d.beyond << " pixels more than " << kLevels
                          << " levels off " << goldenPath(frame.scene).string() << " (largest "
                          << d.largest << "); this frame is in " << keepForInspection(frame);
        }
    }
    std::printf("worst: scene %d, %.4f %% of the pixels\n", worstScene, 100.0 * worstShare);
}
