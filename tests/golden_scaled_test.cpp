// The show drawn at twice its size (demo-capture --size 1600x1200, demo --fit on such a screen)
// against the stored frames of tests/golden/. A program of its own: a process runs one show.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "build_dirs.h"
#include "golden_frames.h"

using namespace golden;

namespace {

constexpr int kBand = 50;  // rows of the letterbox at 800 x 600

// Averages 2 x 2 pixels into one, rounded.
std::vector<uint8_t> halve(const std::vector<uint8_t>& rgb, int width, int height) {
    std::vector<uint8_t> half(static_cast<size_t>(width / 2) * (height / 2) * 3);
    for (int y = 0; y < height / 2; ++y) {
        for (int x = 0; x < width / 2; ++x) {
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) {
                        sum += rgb[(static_cast<size_t>(2 * y + dy) * width + 2 * x + dx) * 3 + c];
                    }
                }
                half[(static_cast<size_t>(y) * (width / 2) + x) * 3 + c] =
                    static_cast<uint8_t>((sum + 2) / 4);
            }
        }
    }
    return half;
}

// What drawing at twice the size moves, measured on this kit: surfaces at most 0.41 levels off
// on average and 99.7 % of their pixels within 8 levels; the one-pixel line loops of scenes 1
// and 7 cover a quarter of their area at twice the size, 1.47 levels and 96 % within 16. A
// picture 2 pixels off centre at 800 x 600 gives 0.9 to 4.4 levels.
struct Tolerance {
    double mean;   // of all channel differences, in levels
    int levels;    // per channel, for the share
    double share;  // of the pixels within levels
};
constexpr Tolerance kSurfaces = {0.75, 8, 0.99};
constexpr Tolerance kLineLoops = {2.5, 16, 0.94};

}  // namespace

// The show at 1600 x 1200 (demo-capture --size, demo --fit) is the same frames drawn at twice
// the size each way, not the small ones stretched: bands of 100 rows, and averaged down 2 x 2
// each frame is the stored one within what rasterising at the larger size moves (polygon edges,
// the texture level sampled, one-pixel lines that cover a quarter of the area).
TEST(GoldenFrames, TwiceTheSizeAveragedDownLooksAsStored) {
    ASSERT_EQ(chdir(kBinaryDir), 0);
    frameWidth = 2 * kShowWidth;
    frameHeight = 2 * kShowHeight;
    std::vector<Frame> frames;
    std::string error;
    const bool ran = runShow(frames, error);
    frameWidth = kShowWidth;
    frameHeight = kShowHeight;
    ASSERT_TRUE(ran) << error;
    for (const Frame& frame : frames) {
        const std::string which =
            "scene " + std::to_string(frame.scene) + ", frame " + std::to_string(frame.number);
        int bandPixels = 0;
        for (int y = 0; y < 2 * kShowHeight; ++y) {
            if (y >= 2 * kBand && y < 2 * (kShowHeight - kBand)) continue;
            for (int x = 0; x < 2 * kShowWidth; ++x) {
                const uint8_t* p = &frame.rgb[(static_cast<size_t>(y) * 2 * kShowWidth + x) * 3];
                if (p[0] != 0 || p[1] != 0 || p[2] != 0) ++bandPixels;
            }
        }
        EXPECT_EQ(bandPixels, 0) << which << ": pixels drawn in the 100-row bands";
        std::vector<uint8_t> stored;
        if (!readPng(goldenPath(frame.scene), stored, error)) {
            ADD_FAILURE() << which << ": " << error;
            continue;
        }
        const std::vector<uint8_t> small = halve(frame.rgb, 2 * kShowWidth, 2 * kShowHeight);
        long total = 0;
        int within = 0, largest = 0;
        const Tolerance& allowed = frame.scene == 1 || frame.scene == 7 ? kLineLoops : kSurfaces;
        for (size_t p = 0; p < small.size(); p += 3) {
            int worst = 0;
            for (size_t c = p; c < p + 3; ++c) {
                const int d = std::abs(small[c] - stored[c]);
                total += d;
                worst = std::max(worst, d);
            }
            within += worst <= allowed.levels;
            largest = std::max(largest, worst);
        }
        const double pixels = kShowWidth * kShowHeight;
        const double mean = total / (3 * pixels), share = within / pixels;
        std::printf(
            "%s at 1600 x 1200, averaged down: mean difference %.3f levels, %.4f of the "
            "pixels within %d levels, largest %d\n",
            which.c_str(), mean, share, allowed.levels, largest);
        EXPECT_LE(mean, allowed.mean) << which;
        EXPECT_GE(share, allowed.share) << which << ": within " << allowed.levels << " levels";
    }
}
