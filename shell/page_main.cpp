// The page's program (platform/web/page.js runs it once per play, in a fresh instance): the show
// as runDemo starts it, its loop driven by the browser's animation frames, from the start or,
// with --from TIME, from that moment; or, with --frame N, the virtual clock at 60 fps up to
// frame N, which is drawn and left on the canvas (at --size WxH, the show scaled into it as
// demo-capture --size draws it); or, with --check-kit, the kit's files read as the show reads
// them, before the page offers Play.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include <unistd.h>

#include "assets/data_dir.h"
#include "assets/jpeg.h"
#include "assets/meshes.h"
#include "assets/textures.h"
#include "music/music.h"
#include "platform/audio.h"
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

// What has been heard: what the page's script and bench read as _pagePlaybackPosition. The
// timeline reads ahead of it by the page's lead (platform/audio.h seenAudioBytes).
static uint32_t heardPosition() {
    return queryMusicPosition(musicStream, clockMs());
}

// The native loop's passes for one animation frame: the waiting messages, then one frame pass.
static bool showPass() {
    for (;;) {
        const int scene = sceneId;  // what a frame pass draws; its timeline step comes after
        switch (runLoopPass()) {
            case LoopPass::Message:
                continue;
            case LoopPass::Frame:
                countShownFrame(scene, heardPosition());
                timeShownFrame(heardPosition(), byteRateOf(musicSoundFormat()),
                               sampleFrameBytesOf(musicSoundFormat()));
                return true;
            case LoopPass::Quit:
                endDemo();
                // After a failed start-up the error stays on the page instead.
                if (!startupFailed) reportShowEnded();
                return false;
        }
    }
}

// The frame asked for, after a seek to the one before it (from the last saved moment before it
// when the kit has them), which runs in slices so that the browser gets its turns.
static bool frameModePass() {
    if (!continueShowSeek(kCatchUpSliceMs)) return true;
    runFrame();
    reportFrameShown(framesRun());
    return false;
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
    beginShowSeek(static_cast<int>(frame) - 1);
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
    publishPlaybackPosition(heardPosition);
    publishTimelinePosition(livePosition);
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
    leadAudio(lead);
    SceneCue cues[std::size(sceneTimeline)];
    for (size_t i = 0; i < std::size(sceneTimeline); ++i) {
        cues[i] = {sceneTimeline[i].position, sceneTimeline[i].scene};
    }
    startCountingFrames(kSceneCount, cues, static_cast<int>(std::size(cues)),
                        byteRateOf(musicSoundFormat()));
    if (startFrame >= 0 && !startupFailed) startPlayerAt(startFrame);
    runOnAnimationFrames(showPass);
    return 0;
}
