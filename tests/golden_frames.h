// The frames the golden tests look at: one from the middle of each scene's first appearance (the
// contact sheet's), drawn on the capture's clock at 60 fps with the generated kit, and the stored
// tests/golden/sceneNN.png they are held to. Links capture_core; one show per process.
#pragma once

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "build_dirs.h"
#include "render/frame_state.h"
#include "shell/show_run.h"
#include "shell/virtual_clock.h"
#include "tools/capture/capture.h"
#include "tools/capture/frame_pipeline.h"
#include "tools/sheet_image.h"

namespace golden {

namespace fs = std::filesystem;

constexpr int kFps = 60;

struct Frame {
    int scene;
    int number;                // frame of the show
    std::vector<uint8_t> rgb;  // bottom row first, as GL reads it
};

inline std::vector<Frame>* framesWanted;

inline void keepWantedFrame(int number) {
    for (Frame& frame : *framesWanted) {
        if (frame.number != number) continue;
        frame.rgb.resize(frameBytes());
        readFrame(frame.rgb.data());
    }
}

// The show from its first frame at frameWidth x frameHeight, as demo-capture runs it: frames
// nobody looks at are drawn in a 1 x 1 viewport, which changes no count or state the wanted
// frames depend on.
inline bool runShow(std::vector<Frame>& frames, std::string& error) {
    ShowPlan plan;
    std::string audioPath;
    loadShowPlan(kFps, plan, audioPath);
    if (audioPath.empty()) {
        error = "no readable soundtrack in data/: the scenes would fall at other frames";
        return false;
    }
    for (int scene = 1; scene <= kSceneCount; ++scene) {
        const int middle = sceneMiddleFrame(plan, scene);
        if (middle != 0) frames.push_back({scene, middle, {}});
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

inline bool readPng(const fs::path& path, std::vector<uint8_t>& rgb, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = path.string() + ": " + image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    if (image.width != kShowWidth || image.height != kShowHeight) {
        error = path.string() + ": " + std::to_string(image.width) + " x " +
                std::to_string(image.height) + ", not 800 x 600";
        png_image_free(&image);
        return false;
    }
    rgb.resize(kShowFrameBytes);
    // A negative stride fills the buffer bottom row first, as the frames are.
    if (!png_image_finish_read(&image, nullptr, rgb.data(), -kShowWidth * 3, nullptr)) {
        error = path.string() + ": " + image.message;
        return false;
    }
    return true;
}

inline fs::path goldenPath(int scene) {
    char name[32];
    std::snprintf(name, sizeof name, "scene%02d.png", scene);
    return fs::path(kSourceDir) / "tests" / "golden" / name;
}

struct Difference {
    int beyond;   // pixels with a channel more than the levels allowed off
    int largest;  // largest channel difference
};

inline Difference compareFrames(const std::vector<uint8_t>& got, const std::vector<uint8_t>& stored,
                                int levels) {
    Difference d = {0, 0};
    for (size_t p = 0; p < got.size(); p += 3) {
        int worst = 0;
        for (size_t c = p; c < p + 3; ++c) worst = std::max(worst, std::abs(got[c] - stored[c]));
        if (worst > levels) ++d.beyond;
        d.largest = std::max(d.largest, worst);
    }
    return d;
}

// Where a frame that failed goes, so it can be looked at beside the stored one.
inline std::string keepForInspection(const Frame& frame) {
    std::string dir = (fs::temp_directory_path() / "golden-XXXXXX").string();
    if (!mkdtemp(dir.data())) return "(could not keep the frame)";
    const std::string path = fs::path(dir) / goldenPath(frame.scene).filename();
    std::string error;
    if (!writePng(path.c_str(), frame.rgb.data(), kShowWidth, kShowHeight, true, error)) {
        return error;
    }
    return path;
}

}  // namespace golden
