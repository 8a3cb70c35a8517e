// The show's own frames against stored ones: one frame from the middle of each scene's first
// appearance (the contact sheet's), drawn on the capture's clock at 60 fps with the generated
// kit, compared with tests/golden/sceneNN.png; and the letterbox of each. scripts/update-golden
// stores new frames (it runs this test with DEMO_GOLDEN_UPDATE set).
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "render/frame_state.h"
#include "tools/capture/capture.h"
#include "tools/capture/capture_clock.h"
#include "tools/capture/frame_pipeline.h"
#include "tools/capture/show_run.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFps = 60;
// llvmpipe draws the same bytes for the same binary; a build with other flags may round a float
// differently and move an edge by a pixel or a colour by a level.
constexpr int kLevels = 3;              // per channel
constexpr double kShareWithin = 0.999;  // of the pixels, every channel within kLevels
constexpr int kBand = 50;               // rows of the letterbox at the bottom and at the top

struct Frame {
    int scene;
    int number;                // frame of the show
    std::vector<uint8_t> rgb;  // bottom row first, as GL reads it
};

std::vector<Frame>* framesWanted;

void keepWantedFrame(int number) {
    for (Frame& frame : *framesWanted) {
        if (frame.number != number) continue;
        frame.rgb.resize(kFrameBytes);
        readFrame(frame.rgb.data());
    }
}

// The show from its first frame, as demo-capture runs it: frames nobody looks at are drawn in a
// 1 x 1 viewport, which changes no count or state the wanted frames depend on.
bool runShow(std::vector<Frame>& frames, std::string& error) {
    ShowPlan plan;
    std::string audioPath;
    loadShowPlan(kFps, plan, audioPath);
    if (audioPath.empty()) {
        error = "no readable soundtrack in data/: the scenes would fall at other frames";
        return false;
    }
    const std::vector<SceneSpan> spans = sceneSpans(plan);
    for (int scene = 1; scene <= kSceneCount; ++scene) {
        for (const SceneSpan& span : spans) {
            if (span.scene != scene) continue;
            frames.push_back({scene, (span.first + span.last) / 2, {}});
            break;
        }
    }
    if (frames.size() != kSceneCount) {
        error = "the timeline shows only " + std::to_string(frames.size()) + " scenes";
        return false;
    }
    std::vector<char> wanted(static_cast<size_t>(plan.lastFrame) + 1, 0);
    int last = 0;
    for (const Frame& frame : frames) {
        wanted[static_cast<size_t>(frame.number)] = 1;
        last = std::max(last, frame.number);
    }
    if (!openShow(plan, error)) {
        closeShow();
        return false;
    }
    framesWanted = &frames;
    setPresentHook(keepWantedFrame);
    bool full = true;
    while (framesRun() < last) {
        const bool want = wanted[static_cast<size_t>(framesRun() + 1)] != 0;
        if (want != full) setFullView(want);
        full = want;
        if (runFrame()) break;
    }
    closeShow();
    for (const Frame& frame : frames) {
        if (frame.rgb.empty()) {
            error = "the show ended before frame " + std::to_string(frame.number);
            return false;
        }
    }
    return true;
}

bool readPng(const fs::path& path, std::vector<uint8_t>& rgb, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = path.string() + ": " + image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    if (image.width != kFrameWidth || image.height != kFrameHeight) {
        error = path.string() + ": " + std::to_string(image.width) + " x " +
                std::to_string(image.height) + ", not 800 x 600";
        png_image_free(&image);
        return false;
    }
    rgb.resize(kFrameBytes);
    // A negative stride fills the buffer bottom row first, as the frames are.
    if (!png_image_finish_read(&image, nullptr, rgb.data(), -kFrameWidth * 3, nullptr)) {
        error = path.string() + ": " + image.message;
        return false;
    }
    return true;
}

fs::path goldenPath(int scene) {
    char name[32];
    std::snprintf(name, sizeof name, "scene%02d.png", scene);
    return fs::path(DEMO_SOURCE_DIR) / "tests" / "golden" / name;
}

struct Difference {
    int beyond;   // pixels with a channel more than kLevels off
    int largest;  // largest channel difference
};

Difference compareFrames(const std::vector<uint8_t>& got, const std::vector<uint8_t>& stored) {
    Difference d = {0, 0};
    for (size_t p = 0; p < got.size(); p += 3) {
        int worst = 0;
        for (size_t c = p; c < p + 3; ++c) worst = std::max(worst, std::abs(got[c] - stored[c]));
        if (worst > kLevels) ++d.beyond;
        d.largest = std::max(d.largest, worst);
    }
    return d;
}

// Where a frame that failed goes, so it can be looked at beside the stored one.
std::string keepForInspection(const Frame& frame) {
    std::string dir = (fs::temp_directory_path() / "golden-XXXXXX").string();
    if (!mkdtemp(dir.data())) return "(could not keep the frame)";
    const std::string path = fs::path(dir) / goldenPath(frame.scene).filename();
    std::string error;
    if (!writePng(path.c_str(), frame.rgb.data(), kFrameWidth, kFrameHeight, true, error)) {
        return error;
    }
    return path;
}

}  // namespace

TEST(GoldenFrames, EachSceneLooksAsStoredInsideABlackLetterbox) {
    // data/ as the show finds it in the build tree.
    ASSERT_EQ(chdir(DEMO_BINARY_DIR), 0);
    std::vector<Frame> frames;
    std::string error;
    ASSERT_TRUE(runShow(frames, error)) << error;
    const bool update = std::getenv("DEMO_GOLDEN_UPDATE") != nullptr;

    for (const Frame& frame : frames) {
        const std::string which =
            "scene " + std::to_string(frame.scene) + ", frame " + std::to_string(frame.number);
        // The bands keep the cleared black; the picture between them shows something.
        int bandPixels = 0, lit = 0;
        for (int y = 0; y < kFrameHeight; ++y) {
            const bool band = y < kBand || y >= kFrameHeight - kBand;
            for (int x = 0; x < kFrameWidth; ++x) {
                const uint8_t* p = &frame.rgb[static_cast<size_t>((y * kFrameWidth + x) * 3)];
                const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
                if (band && !black) ++bandPixels;
                if (!band && !black) ++lit;
            }
        }
        EXPECT_EQ(bandPixels, 0) << which << ": pixels drawn in the letterbox bands";
        EXPECT_GT(lit, kFrameWidth * (kFrameHeight - 2 * kBand) / 10)
            << which << ": the picture is mostly black";

        if (update) {
            if (HasFailure()) continue;  // a broken letterbox is not stored
            fs::create_directories(goldenPath(frame.scene).parent_path());
            EXPECT_TRUE(writePng(goldenPath(frame.scene).c_str(), frame.rgb.data(), kFrameWidth,
                                 kFrameHeight, true, error))
                << error;
            continue;
        }
        std::vector<uint8_t> stored;
        if (!readPng(goldenPath(frame.scene), stored, error)) {
            ADD_FAILURE() << which << ": " << error << " (scripts/update-golden stores it)";
            continue;
        }
        const Difference d = compareFrames(frame.rgb, stored);
        const int pixels = kFrameWidth * kFrameHeight;
        std::printf("%s: %d of %d pixels more than %d levels off, largest difference %d\n",
                    which.c_str(), d.beyond, pixels, kLevels, d.largest);
        if (d.beyond > pixels * (1.0 - kShareWithin)) {
            ADD_FAILURE() << which << ": " << d.beyond << " pixels more than " << kLevels
                          << " levels off " << goldenPath(frame.scene).string() << " (largest "
                          << d.largest << "); this frame is in " << keepForInspection(frame);
        }
    }
}
