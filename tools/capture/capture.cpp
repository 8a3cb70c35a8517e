/*
 * Turns a request for part of the show into files: PNG frames, a video, a contact sheet, icons or
 * a saved-moments file. A mode first plans the show from the soundtrack's format, then stages its
 * output, draws or grabs the frames into the staged temporary path, and commits only if the work
 * succeeded and no stop signal came. Once staging has succeeded, the run has to end in endOutput,
 * which takes the result and the error text and gives the exit code. Failures before staging
 * return directly: 2 for a span the show does not have, 1 for the rest.
 */
#include "tools/capture/capture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "assets/data_dir.h"
#include "music/music.h"
#include "platform/paths.h"
#include "platform/processors.h"
#include "platform/system_texts.h"
#include "render/frame_state.h"
#include "shell/command_line.h"
#include "shell/run_up.h"
#include "shell/run_up_moments.h"
#include "tools/capture/contact_sheet.h"
#include "tools/capture/frame_pipeline.h"
#include "tools/capture/frame_runner.h"
#include "tools/capture/icon.h"
#include "tools/capture/jobs.h"
#include "tools/capture/staged_output.h"
#include "tools/capture/stop_signal.h"
#include "tools/sheet_image.h"

using Clock = std::chrono::steady_clock;

static double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Sets audioPath only once the soundtrack's format has been read, so an empty path tells callers
// there is no usable sound. A missing file passes silently; one that cannot be read is reported
// and the run goes on.
void loadShowPlan(int fps, ShowPlan& plan, std::string& audioPath) {
    SoundFormat format = kDefaultSoundFormat;
    audioPath.clear();
    const std::string path = dataPath(kSoundtrackFile);
    struct stat info;
    if (stat(path.c_str(), &info) == 0) {
        std::string error;
        if (readSoundFormat(path.c_str(), format, error)) {
            audioPath = path;
        } else {
            report(error + "; timing as for 44,100 Hz stereo, and no sound in a video");
        }
    }
    planShow(fps, format, plan);
}

// Picks the frames whose time t(n-1) lies in the half-open range from fromS to fromS + secondsS.
// If frames last 20 ms (50 fps), --from 1 with a length of 2 s gives frames 51 to 150: frame 51
// stands at 1000 ms, and frame 151, at 3000 ms, is left out. A frame count, when given, wins over
// a length in seconds; with neither, the span runs to the last frame.
bool captureSpan(const ShowPlan& plan, double fromS, double secondsS, int frames, int& first,
                 int& last, std::string& error) {
    // Frame n shows the show as it stands at t(n-1): its scene was picked from the position
    // after frame n-1, and it turns by what frames 1 .. n-1 added. Times stay in doubles: a
    // start or a length far past the show must not wrap around in an integer.
    const uint32_t endOfShowMs = frameTimeMs(plan.lastFrame - 1, plan.fps);
    const double fromMs = std::round(fromS * 1000.0);
    char text[200];
    // Written as a negated <= so that a NaN start is refused too; a plain > would let it through.
    if (!(fromMs <= endOfShowMs)) {
        std::snprintf(text, sizeof text, "--from %g is past the end of the show (frame %d, %.3f s)",
                      fromS, plan.lastFrame, endOfShowMs / 1000.0);
        error = text;
        return false;
    }
    first = 1;
    while (first <= plan.lastFrame && frameTimeMs(first - 1, plan.fps) < fromMs) ++first;
    last = plan.lastFrame;
    if (frames >= 0) {
        // The sum is made in 64 bits because a huge --frames would overflow an int before the
        // comparison.
        if (int64_t{first} + frames - 1 > plan.lastFrame) {
            std::snprintf(text, sizeof text,
                          "--frames %d from frame %d runs past the end of the show (frame %d)",
                          frames, first, plan.lastFrame);
            error = text;
            return false;
        }
        last = first + frames - 1;
    } else if (secondsS >= 0) {
        // Past the end means to the end.
        const double endMs = std::round((fromS + secondsS) * 1000.0);
        // end stops one past the last frame that fits, hence the step back below. The plan's last
        // frame bounds the loop, however long the length.
        int end = first;
        while (end <= plan.lastFrame && frameTimeMs(end - 1, plan.fps) < endMs) ++end;
        last = end - 1;
    }
    // Reached with --frames 0, where last is first - 1, or with a length too short to reach past
    // the first frame's time.
    if (last < first) {
        error = "the span holds no frame";
        return false;
    }
    return true;
}

bool planSpan(int fps, double fromS, double secondsS, int frames, ShowPlan& plan,
              std::string& audioPath, int& first, int& last) {
    loadShowPlan(fps, plan, audioPath);
    std::string error;
    if (captureSpan(plan, fromS, secondsS, frames, first, last, error)) return true;
    reportUsageError("demo-capture", error);
    return false;
}

int runCapture(const CaptureRequest& request, CaptureStats* stats) {
    const Clock::time_point start = Clock::now();
    ShowPlan plan;
    std::string audioPath, error;
    int first = 0, last = 0;
    if (!planSpan(request.fps, request.fromS, request.secondsS, request.frames, plan, audioPath,
                  first, last)) {
        return 2;  // the arguments ask for frames the show does not have
    }
    std::string ffmpeg;
    // Looked up before anything is staged, so a missing encoder leaves nothing to tidy away. The
    // path found is not used further here.
    if (request.video && !findProgram("ffmpeg", ffmpeg)) {
        report(kNoEncoder);
        return 1;
    }
    StagedOutput out;
    std::vector<std::string> names;
    // Stays empty for a video, whose output is a single file.
    for (int frame = first; frame <= last && !request.video; ++frame)
        names.push_back(pngFrameName(frame));
    if (!stageOutput(request.path, !request.video, names, request.noClobber, out, error)) {
        report(error);
        return 1;
    }
    VideoRequest video;
    // The encoder writes to the staged path; the requested name appears only at commitOutput.
    video.path = out.temp;
    video.fps = request.fps;
    video.audioPath = audioPath;
    // Frame first shows the time t(first-1), so the sound starts there: frame 51 at 50 fps starts
    // it at 1.0 s, and frames 51 to 150 last 100 / 50 = 2.0 s.
    video.audioStartS = frameTimeMs(first - 1, plan.fps) / 1000.0;
    video.durationS = static_cast<double>(last - first + 1) / plan.fps;

    CaptureStats measured = {last - first + 1, 0.0, 0.0};
    bool ok;
    if (request.jobs > 1) {
        ok = captureWithJobs(request, plan, first, last, out, video, error);
        measured.seconds = secondsSince(start);
    } else {
        // PNG writing gets half the usable processors but at least 2: 8 give 4, and 1 gives 2.
        auto startWriter = [&](std::string& failure) {
            return request.video
                       ? startVideoWriter(video, failure)
                       : startPngWriter(out.temp, std::max(2, usableProcessors() / 2), failure);
        };
        // Indexed by frame number, which starts at 1, so it needs last + 1 entries and entry 0
        // stays unset. The zeros before first mark the run-up frames, which are not kept.
        std::vector<char> wanted(static_cast<size_t>(last) + 1, 0);
        std::fill(wanted.begin() + first, wanted.end(), 1);
        ok = captureFrames(plan, wanted, startWriter, request.progress, !request.fullRunUp,
                           &measured.seconds, error);
    }
    struct stat info;
    if (ok && request.video && stat(out.temp.c_str(), &info) == 0 && info.st_size == 0) {
        error = "ffmpeg ended well but wrote nothing for " + out.path;
        ok = false;
    }
    // A stop that comes this late still leaves nothing, as the message says.
    if (ok && !stopSignal()) ok = commitOutput(out, error);
    // On a nonzero code the caller's stats stay untouched.
    if (const int code = endOutput(out, ok, error); code != 0) return code;
    measured.wallSeconds = secondsSince(start);
    if (stats) *stats = measured;
    return 0;
}

int runContactSheet(const std::string& path, int fps, bool noClobber) {
    ShowPlan plan;
    std::string audioPath, error;
    loadShowPlan(fps, plan, audioPath);
    std::vector<SheetCell> cells;  // in scene order
    std::vector<int> frames;
    for (int scene = 1; scene <= kSceneCount; ++scene) {
        const int middle = sceneMiddleFrame(plan, scene);
        // Frame 0 means the show never reaches this scene, so the sheet has no cell for it.
        if (middle == 0) continue;
        cells.push_back({scene, middle, frameTimeMs(middle, fps), nullptr});
        frames.push_back(middle);
    }

    StagedOutput out;
    if (!stageOutput(path, false, {}, noClobber, out, error)) {
        report(error);
        return 1;
    }
    std::vector<std::vector<uint8_t>> grabbed;
    bool ok = grabFrames(plan, frames, true, grabbed, error);
    if (ok && !stopSignal()) {
        // The cells only point into grabbed, which is indexed by frame number and must stay alive
        // and unchanged until the sheet is composed.
        for (SheetCell& cell : cells) cell.rgb = grabbed[static_cast<size_t>(cell.frame)].data();
        SheetImage sheet;
        composeContactSheet(cells, sheet);
        // The && keeps a sheet that failed to write from being committed.
        ok =
            writePng(out.temp.c_str(), sheet.rgb.data(), sheet.width, sheet.height, false, error) &&
            commitOutput(out, error);
    }
    return endOutput(out, ok, error);
}

// Used both for the list given to stageOutput and for the files written, so the two cannot drift
// apart.
static std::string iconName(int side) {
    return std::to_string(side) + "x" + std::to_string(side) + ".png";
}

int runIcons(const std::string& dir, int fps, bool noClobber) {
    ShowPlan plan;
    std::string audioPath, error;
    loadShowPlan(fps, plan, audioPath);
    const int frame = sceneMiddleFrame(plan, kIconScene);
    if (frame == 0) {
        report("the show never reaches scene " + std::to_string(kIconScene) + ", the icon's");
        return 1;
    }
    StagedOutput out;
    std::vector<std::string> names;
    for (int side : kIconSizes) names.push_back(iconName(side));
    if (!stageOutput(dir, true, names, noClobber, out, error)) {
        report(error);
        return 1;
    }
    std::vector<std::vector<uint8_t>> grabbed;
    // One grabbed frame serves all the sizes; makeIcon derives each icon from it.
    bool ok = grabFrames(plan, {frame}, false, grabbed, error);
    std::vector<uint8_t> icon;
    for (int side : kIconSizes) {
        // Checked before each size, so a stop or a failed write skips the remaining icons, and the
        // commit below is skipped as well.
        if (!ok || stopSignal()) break;
        makeIcon(grabbed[static_cast<size_t>(frame)].data(), side, icon);
        const std::string name = inFolder(out.temp, iconName(side));
        ok = writePng(name.c_str(), icon.data(), side, side, false, error);
    }
    if (ok && !stopSignal()) ok = commitOutput(out, error);
    return endOutput(out, ok, error);
}

int runMoments(const std::string& file, bool noClobber) {
    // Made from the start alone: a file of the kit the moments are read from is not used.
    kitMomentsWanted = false;
    forgetMoments();
    ShowPlan plan;
    std::string audioPath, error;
    loadShowPlan(kRunUpFps, plan, audioPath);
    StagedOutput out;
    if (!stageOutput(file, false, {}, noClobber, out, error)) {
        report(error);
        return 1;
    }
    bool ok = openShow(plan, error);
    if (ok) {
        // The moments are encoded after the seek to the last frame and before closeShow, while the
        // show is still open.
        seekShow(lastShowFrame(kRunUpFps, plan.sound));
        const std::vector<uint8_t> bytes = encodeMoments(plan.sound);
        std::FILE* written = std::fopen(out.temp.c_str(), "wb");
        ok = written && std::fwrite(bytes.data(), 1, bytes.size(), written) == bytes.size();
        // ok comes last so that the file is closed even after a short write. A failed close counts
        // as a failure, since buffered bytes may reach the disk only then.
        ok = written && std::fclose(written) == 0 && ok;
        if (!ok) error = file + ": cannot write: " + std::strerror(errno);
    }
    // Runs even when openShow failed.
    closeShow();
    if (ok && !stopSignal()) ok = commitOutput(out, error);
    return endOutput(out, ok, error);
}
