// The GLES 2 build's benchmark: the span drawn back to back on the virtual clock, and per scene
// the frame rate, the draw calls and the bytes the layer sends to ES a frame, the figures the
// page's bench prints for WebGL. The default build's figures are ratios to a fragment count from
// a GL_SAMPLES_PASSED query, which OpenGL ES 2 does not have.
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "gles2/layer.h"
#include "render/frame_state.h"
#include "tools/capture/bench.h"
#include "tools/capture/stop_signal.h"

namespace {

struct SceneFigures {
    int frames = 0;
    double seconds = 0.0;
    uint64_t draws = 0, uploadBytes = 0, largestUpload = 0;
};

// Waits for the frame: ES 2 has no glFinish in the layer's subset, and a read-back has to wait.
void finishFrame() {
    GLubyte pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel);
}

}  // namespace

int runBench(const CaptureRequest& span, bool startupOnly) {
    if (startupOnly) {
        std::fprintf(stderr,
                     "demo-capture: --startup compares with a floor the default build measures; "
                     "run the default build's demo-capture --bench --startup\n");
        return 1;
    }
    ShowPlan plan;
    std::string audioPath, error;
    int first = 0, last = 0;
    if (!planSpan(span.fps, span.fromS, span.secondsS, span.frames, plan, audioPath, first, last))
        return 2;
    if (!openShow(plan, error)) {
        std::fprintf(stderr, "demo-capture: %s\n", error.c_str());
        closeShow();
        return 1;
    }
    std::printf("fps: %d\nframes: %d\nframe_size: %dx%d\n", span.fps, last - first + 1, frameWidth,
                frameHeight);
    using Clock = std::chrono::steady_clock;
    std::vector<SceneFigures> scenes(kSceneCount + 1);
    SceneFigures whole;
    // The frames before the span carry the state only, as a capture job runs up to its span.
    setFullView(false);
    setStateOnly(true);
    bool ended = false;
    while (!ended && framesRun() < last && !stopSignal()) {
        const int frame = framesRun() + 1;
        if (frame == first) {
            setStateOnly(false);
            setFullView(true);
            finishFrame();
        }
        LayerCounts before, after;
        readLayerCounts(before);
        const Clock::time_point start = Clock::now();
        ended = runFrame();
        finishFrame();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        readLayerCounts(after);
        if (frame < first) continue;
        const int scene = plan.scenes[static_cast<size_t>(frame)];
        const uint64_t upload = after.uploadBytes - before.uploadBytes;
        for (SceneFigures* figures : {&scenes[static_cast<size_t>(scene)], &whole}) {
            ++figures->frames;
            figures->seconds += seconds;
            figures->draws += after.drawCalls - before.drawCalls;
            figures->uploadBytes += upload;
            figures->largestUpload = std::max(figures->largestUpload, upload);
        }
    }
    closeShow();
    if (stopSignal()) return stoppedStatus();
    auto print = [](const char* prefix, const SceneFigures& f) {
        if (f.frames == 0) return;
        std::printf("%srender_fps: %.2f\n", prefix, f.frames / f.seconds);
        std::printf("%sdraws: %.1f\n", prefix, static_cast<double>(f.draws) / f.frames);
        std::printf("%supload_bytes: %.0f\n", prefix,
                    static_cast<double>(f.uploadBytes) / f.frames);
        std::printf("%supload_bytes_largest: %llu\n", prefix,
                    static_cast<unsigned long long>(f.largestUpload));
    };
    for (int scene = 1; scene <= kSceneCount; ++scene) {
        const std::string prefix = "scene_" + std::to_string(scene) + "_";
        print(prefix.c_str(), scenes[static_cast<size_t>(scene)]);
    }
    print("", whole);
    return 0;
}

int runBenchChild(const ChildArgs&) {
    return runBench(CaptureRequest{}, false);
}
