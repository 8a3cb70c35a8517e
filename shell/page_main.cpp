// The page's program (platform/web/page.js runs it once per play, in a fresh instance): the show
// as runDemo starts it, its loop driven by the browser's animation frames, from the start or,
// with --from TIME, from that moment; or, with --frame N, the virtual clock at 60 fps up to
// frame N, which is drawn and left on the canvas (at --size WxH, the show scaled into it as
// demo-capture --size draws it); or, with --check-kit, the kit's files read as the show reads
// them, before the page offers Play.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "assets/data_dir.h"
#include "assets/jpeg.h"
#include "assets/meshes.h"
#include "assets/textures.h"
#include "music/music.h"
#include "platform/clock.h"
#include "platform/web/page.h"
#include "platform/window.h"
#include "render/frame_state.h"
#include "shell/loop.h"
#include "shell/player.h"
#include "shell/run_up.h"
#include "shell/show_run.h"
#include "shell/timeline.h"
#include "shell/window.h"

constexpr int kFrameModeFps = 60;
constexpr int kMinFrameSide = 16;  // what a WebGL drawing buffer surely takes
constexpr int kMaxFrameSide = 4096;
// Catch-up frames run back to back for about this long before the browser gets a turn.
constexpr uint32_t kCatchUpSliceMs = 50;

static int wantedFrame;
static SoundFormat frameModeSound;  // the soundtrack's format, for the saved moments

// A frame reaches the screen only well after its pass has run: the browser's GPU process draws it
// while the next frame's pass is made, and composites it after that; in software rendering a frame
// takes a good part of a second. So the timeline reads the music as it will be heard when the
// frame it picks the scene for is on the screen: measured on the screen (tests/web/sync_bench.mjs)
// that is two of the page's animation frames after the pass begins and a refresh or two; and the
// threshold is crossed at a point spread evenly over the frame before, half a frame more. The
// frame's length is measured as the page runs, from one animation frame's pass to the next.
constexpr float kFramesUntilSeen = 2.5f;
constexpr uint32_t kBrowserShowsAfterMs = 33;
constexpr uint32_t kMaxFrameMs = 1000;  // a longer pause (a hidden tab) does not move the lead

static bool leading;  // the timeline reads ahead of what is heard (livePositionLead)
static uint32_t lastFrameStartMs;
static float meanFrameMs;
static uint32_t leadBytes;

static uint32_t heardPosition() {
    return queryMusicPosition(musicStream, clockMs());
}

// What has been heard: what the page's script and bench read as _pagePlaybackPosition.
static uint32_t timelinePosition() {
    return heardPosition();
}

// What the timeline reads, for the tests.
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t pageTimelinePosition() {
    return livePosition();
}

static void timeShownFrame() {
    // Paused, moving to another moment or not yet started, the music stands: no lead then.
    static uint32_t lastHeardPosition;
    const uint32_t heard = heardPosition();
    const bool standing = heard == lastHeardPosition;
    lastHeardPosition = heard;
    const uint32_t now = clockMs();
    const uint32_t frameMs = now - lastFrameStartMs;
    lastFrameStartMs = now;
    if (standing) {
        leadBytes = 0;
    } else if (frameMs <= kMaxFrameMs) {
        meanFrameMs += (static_cast<float>(frameMs) - meanFrameMs) * 0.25f;
        const float leadMs = kFramesUntilSeen * meanFrameMs + kBrowserShowsAfterMs;
        leadBytes = static_cast<uint32_t>(leadMs * byteRateOf(musicSoundFormat()) / 1000.0f) /
                    sampleFrameBytesOf(musicSoundFormat()) * sampleFrameBytesOf(musicSoundFormat());
    }
    if (leading) livePositionLead = leadBytes;
}

// For the bench: a frame of a scene other than the last frame's is the first of a scene change;
// how far the music heard had gone past the row that brought that scene in, nearest to now.
static void countChange(int scene, uint32_t heardBytes) {
    static int lastScene;
    const bool changed = lastScene != 0 && scene != lastScene;
    lastScene = scene;
    if (!changed) return;
    const TimelineRow* nearest = nullptr;
    for (const TimelineRow& row : sceneTimeline) {
        if (row.scene != scene) continue;
        const auto distance = [&](const TimelineRow& r) {
            return std::llabs(int64_t{r.position} - int64_t{heardBytes});
        };
        if (!nearest || distance(row) < distance(*nearest)) nearest = &row;
    }
    if (!nearest) return;
    countSceneChange(scene, (static_cast<double>(heardBytes) - nearest->position) * 1000.0 /
                                byteRateOf(musicSoundFormat()));
}

// The native loop's passes for one animation frame: the waiting messages, then one frame pass.
static bool showPass() {
    for (;;) {
        const int scene = sceneId;  // what a frame pass draws; its timeline step comes after
        switch (runLoopPass()) {
            case LoopPass::Message:
                continue;
            case LoopPass::Frame:
                countShownFrame(scene, timelinePosition());
                countChange(scene, timelinePosition());
                timeShownFrame();
                return true;
            case LoopPass::Quit:
                endDemo();
                // After a failed start-up the error stays on the page instead.
                if (!startupFailed) reportShowEnded();
                return false;
        }
    }
}

// Frames before the wanted one only carry the show's state forward, as the capture tool's jobs
// run up to their spans: every call but the mesh draws, and the clear cut to one pixel; from
// the last saved moment before it when the kit has them, otherwise from the start in slices.
static bool frameModePass() {
    const uint32_t start = clockMs();
    // From a saved moment when there is one before the frame: at most a second of frames.
    const int before = std::min(wantedFrame - 1, lastShowFrame(kFrameModeFps, frameModeSound));
    if (framesRun() == 0 && runUpStartFor(before, kFrameModeFps, frameModeSound) > 0) {
        seekShow(before);
    }
    while (framesRun() < wantedFrame) {
        const bool wanted = framesRun() + 1 == wantedFrame;
        setStateOnly(!wanted);
        const bool ended = runFrame();
        if (wanted) {
            reportFrameShown(wantedFrame);
            return false;
        }
        if (ended) {
            showErrorMessage("the show ended before the frame asked for", nullptr);
            return false;
        }
        if (clockMs() - start > kCatchUpSliceMs) break;
    }
    return true;
}

// "WxH" into frameWidth and frameHeight, before the show opens.
static bool readFrameSize(const char* text) {
    int width = 0, height = 0;
    char rest = 0;
    if (std::sscanf(text, "%dx%d%c", &width, &height, &rest) != 2 || width < kMinFrameSide ||
        height < kMinFrameSide || width > kMaxFrameSide || height > kMaxFrameSide) {
        const std::string message = "size=" + std::string(text) + ": wants WIDTHxHEIGHT, " +
                                    std::to_string(kMinFrameSide) + " to " +
                                    std::to_string(kMaxFrameSide) + " each";
        showErrorMessage(message.c_str(), nullptr);
        return false;
    }
    frameWidth = width;
    frameHeight = height;
    return true;
}

static bool startFrameMode(const char* number) {
    char* end = nullptr;
    const long frame = std::strtol(number, &end, 10);
    SoundFormat sound;
    std::string error;
    if (!readSoundFormat(dataPath(kSoundtrackFile).c_str(), sound, error)) {
        showErrorMessage(error.c_str(), nullptr);
        return false;
    }
    ShowPlan plan;
    planShow(kFrameModeFps, sound, plan);
    if (end == number || *end != '\0' || frame < 1 || frame > plan.lastFrame) {
        const std::string text = "frame=" + std::string(number) + ": the show has frames 1 to " +
                                 std::to_string(plan.lastFrame);
        showErrorMessage(text.c_str(), nullptr);
        return false;
    }
    if (!openShow(plan, error)) {
        showErrorMessage(error.c_str(), nullptr);
        closeShow();
        return false;
    }
    wantedFrame = static_cast<int>(frame);
    frameModeSound = sound;
    runOnAnimationFrames(frameModePass);
    return true;
}

// The page's t= (index.html#t=72 or ?t=1:12): the frame the show starts after, or -1 after the
// error panel has said what is wrong.
static int startFrameFor(const char* text) {
    std::string error;
    int frame = 0;
    if (startFrameOf(text, frame, error)) return frame;
    showErrorMessage(("t=" + std::string(text) + ": " + error).c_str(), nullptr);
    return -1;
}

// Every picture decoded and every mesh read as the show will, so that a file the host gives but
// the show cannot use (a damaged one, or an error page served in its place) is named before Play,
// as a missing one is. The files the host did not give are the page's to name.
static void checkKit() {
    std::string faults;
    const auto given = [](const std::string& path) { return access(path.c_str(), F_OK) == 0; };
    for (const int slot : kDecodeOrder) {
        const std::string path = dataPath(kSlotFiles[slot]);
        Image image;
        std::string error;
        if (given(path) && !loadJpeg(path.c_str(), image, error)) faults += error + "\n";
    }
    for (const MeshSetFile& file : kMeshSetFiles) {
        const std::string path = dataPath(file.name);
        MeshSet set{};
        std::string error;
        if (given(path) && !loadMeshSet(path.c_str(), set, error)) faults += error + "\n";
        freeMeshSet(set);
    }
    const std::string soundtrack = dataPath(kSoundtrackFile);
    SoundFormat sound;
    std::string soundFault;
    if (given(soundtrack)) readSoundFormat(soundtrack.c_str(), sound, soundFault);
    reportKitChecked(faults.c_str(), soundFault.c_str());
}

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--check-kit") == 0) {
        checkKit();
        return 0;
    }
    publishPlaybackPosition(timelinePosition);
    // The canvas takes the screen's size in full screen: the show is drawn at it, as demo --fit
    // draws it. At 800 x 600 that is the letterbox, call for call.
    scaleView = true;
    if ((argc == 3 || argc == 5) && std::strcmp(argv[1], "--frame") == 0) {
        if (argc == 5 && (std::strcmp(argv[3], "--size") != 0 || !readFrameSize(argv[4]))) return 1;
        return startFrameMode(argv[2]) ? 0 : 1;
    }
    int startFrame = -1;
    if (argc == 3 && std::strcmp(argv[1], "--from") == 0) {
        startFrame = startFrameFor(argv[2]);
        if (startFrame < 0) return 1;
    }
    setPauseListener(reportPause);
    // --no-lead: the timeline reads what has been heard, as natively (for the bench's comparison).
    const bool lead = !(argc == 2 && std::strcmp(argv[1], "--no-lead") == 0);
    if (!startDemo("OpenGL demo", kShowWidth, kShowHeight, 1)) {
        endDemo();
        return 1;
    }
    leading = lead;
    lastFrameStartMs = clockMs();
    startCountingFrames(kSceneCount);
    if (startFrame >= 0 && !startupFailed) startPlayerAt(startFrame);
    runOnAnimationFrames(showPass);
    return 0;
}
