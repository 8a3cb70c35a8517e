#include "tools/capture/capture.h"

#include <GL/gl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include "assets/data_dir.h"
#include "music/music.h"
#include "platform/processors.h"
#include "render/frame_state.h"
#include "tools/capture/child_args.h"
#include "tools/capture/contact_sheet.h"
#include "tools/capture/frame_pipeline.h"
#include "tools/capture/icon.h"
#include "tools/capture/stop_signal.h"
#include "tools/sheet_image.h"

using Clock = std::chrono::steady_clock;

static void report(const std::string& message) {
    std::fprintf(stderr, "demo-capture: %s\n", message.c_str());
}

static double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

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

bool captureSpan(const ShowPlan& plan, double fromS, double secondsS, int frames, int& first,
                 int& last, std::string& error) {
    // Frame n shows the show as it stands at t(n-1): its scene was picked from the position
    // after frame n-1, and it turns by what frames 1 .. n-1 added. Times stay in doubles: a
    // start or a length far past the show must not wrap around in an integer.
    const uint32_t endOfShowMs = frameTimeMs(plan.lastFrame - 1, plan.fps);
    const double fromMs = std::round(fromS * 1000.0);
    char text[200];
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
        int end = first;
        while (end <= plan.lastFrame && frameTimeMs(end - 1, plan.fps) < endMs) ++end;
        last = end - 1;
    }
    if (last < first) {
        error = "the span holds no frame";
        return false;
    }
    return true;
}

// An output is made under a temporary name beside its own and renamed when complete.
struct StagedOutput {
    std::string path, temp;
    bool directory;
};

static std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

static bool stageOutput(const std::string& requested, bool directory, StagedOutput& out,
                        std::string& error) {
    out.path = withoutTrailingSlash(requested);
    out.directory = directory;
    struct stat info;
    if (stat(out.path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) != directory) {
        error = out.path + (directory ? " exists and is not a directory" : " is a directory");
        return false;
    }
    std::string pattern;
    if (directory) {
        pattern = out.path + ".partial-XXXXXX";
    } else {
        const size_t slash = out.path.rfind('/');
        const std::string dir = slash == std::string::npos ? "" : out.path.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? out.path : out.path.substr(slash + 1);
        pattern = dir + "." + name + ".partial-XXXXXX";
    }
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (directory) {
        if (!mkdtemp(name.data())) {
            error = "cannot write " + out.path + ": " + std::strerror(errno);
            return false;
        }
    } else {
        const int fd = mkstemp(name.data());
        if (fd < 0) {
            error = "cannot write " + out.path + ": " + std::strerror(errno);
            return false;
        }
        close(fd);
    }
    out.temp = name.data();
    return true;
}

static void discardOutput(const StagedOutput& out) {
    std::error_code ignored;
    std::filesystem::remove_all(out.temp, ignored);
}

static bool commitOutput(const StagedOutput& out, std::string& error) {
    struct stat info;
    if (out.directory && stat(out.path.c_str(), &info) == 0) {
        // An existing directory keeps its other files; frames of the same number are replaced.
        std::error_code failure;
        for (const auto& entry : std::filesystem::directory_iterator(out.temp, failure)) {
            const std::string target = out.path + "/" + entry.path().filename().string();
            if (std::rename(entry.path().c_str(), target.c_str()) != 0) {
                error = "cannot move a frame to " + target + ": " + std::strerror(errno);
                return false;
            }
        }
        if (failure) {
            error = out.temp + ": " + failure.message();
            return false;
        }
        rmdir(out.temp.c_str());
        return true;
    }
    // mkstemp and mkdtemp made it private; give it the mode a plain new one gets.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(out.temp.c_str(), (out.directory ? 0777 : 0666) & ~mask);
    if (std::rename(out.temp.c_str(), out.path.c_str()) != 0) {
        error = "cannot rename " + out.temp + " to " + out.path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Frames for which wantedFrames[n] is set are drawn in the letterbox and go to frameSink; the
// others are drawn in a 1 x 1 viewport, for what they count per call.
static std::vector<char> wantedFrames;
static void (*frameSink)(int frame);

static void presentWanted(int frame) {
    if (frame < static_cast<int>(wantedFrames.size()) && wantedFrames[static_cast<size_t>(frame)]) {
        frameSink(frame);
    }
}

static void showProgress(const ShowPlan& plan, int frame, int first, int last,
                         Clock::time_point spanStart, bool done) {
    if (frame < first) {
        std::fprintf(stderr, "\rframe %d/%d  scene %2d  running up to frame %d", frame, last,
                     plan.scenes[static_cast<size_t>(frame)], first);
    } else {
        const double elapsed = secondsSince(spanStart);
        const double rate = elapsed > 0 ? (frame - first + 1) / elapsed : 0.0;
        const int eta = rate > 0 ? static_cast<int>((last - frame) / rate + 0.5) : 0;
        std::fprintf(stderr, "\rframe %d/%d  scene %2d  %6.1f fps  ETA %d:%02d   ", frame, last,
                     plan.scenes[static_cast<size_t>(frame)], rate, eta / 60, eta % 60);
    }
    if (done) std::fputc('\n', stderr);
}

// Frame passes up to last. spanStart is when the first wanted frame began. With stateOnly the
// frames before it carry the state forward without drawing.
static bool runFrames(const ShowPlan& plan, int last, bool progress, bool stateOnly,
                      Clock::time_point& spanStart, std::string& error) {
    setPresentHook(presentWanted);
    int first = 1;
    while (first <= last && !wantedFrames[static_cast<size_t>(first)]) ++first;
    const bool tty = isatty(2);
    auto lastShown = Clock::now();
    bool shown =
        false;  // a progress line is open: whatever is said next starts on a line of its own
    bool full = true;
    spanStart = Clock::now();
    while (framesRun() < last) {
        if (stopSignal()) {
            if (shown) std::fputc('\n', stderr);
            return false;
        }
        const int next = framesRun() + 1;
        const bool want = wantedFrames[static_cast<size_t>(next)] != 0;
        if (want != full) {
            setFullView(want);
            if (stateOnly) setStateOnly(!want);
        }
        full = want;
        if (next == first) spanStart = Clock::now();
        const bool ended = runFrame();
        if (writerFailed(error)) return false;
        if (progress && secondsSince(lastShown) > (tty ? 0.25 : 10.0)) {
            showProgress(plan, next, first, last, spanStart, false);
            lastShown = Clock::now();
            shown = true;
        }
        if (ended) break;
    }
    if (progress) showProgress(plan, framesRun(), first, last, spanStart, true);
    return true;
}

static void pipelineSink(int frame) {
    FrameBuffer* buffer = acquireFrameBuffer();
    buffer->frame = frame;
    readFrame(buffer->rgb.data());
    submitFrameBuffer(buffer);
}

FrameDeal dealFrames(int first, int last, int jobs) {
    const int count = last - first + 1;
    FrameDeal deal;
    deal.first = first;
    deal.run = std::max(1, std::min(kDealFrames, count / std::max(1, jobs)));
    deal.jobs = std::max(1, std::min(jobs, (count + deal.run - 1) / deal.run));
    return deal;
}

int dealtJob(const FrameDeal& deal, int frame) {
    return (frame - deal.first) / deal.run % deal.jobs;
}

// One process's share: the frames of [deal.first, last] dealt to job, to the writer that
// startWriter starts.
static bool captureFrames(const ShowPlan& plan, const FrameDeal& deal, int job, int last,
                          const std::function<bool(std::string&)>& startWriter, bool progress,
                          bool stateOnly, CaptureStats* stats, std::string& error) {
    wantedFrames.assign(static_cast<size_t>(last) + 1, 0);
    int frames = 0, lastWanted = 0;
    for (int frame = deal.first; frame <= last; ++frame) {
        if (dealtJob(deal, frame) != job) continue;
        wantedFrames[static_cast<size_t>(frame)] = 1;
        lastWanted = frame;
        ++frames;
    }
    if (!openShow(plan, error)) return false;
    if (!startWriter(error)) {
        closeShow();
        return false;
    }
    frameSink = pipelineSink;
    Clock::time_point spanStart;
    bool ok = runFrames(plan, lastWanted, progress, stateOnly, spanStart, error);
    if (ok || !stopSignal()) {
        // After a writer's failure too: how ffmpeg ended is the better message.
        ok = finishWriter(error) && ok;
    } else {
        abandonWriter();
    }
    closeShow();
    if (stats) {
        stats->frames = frames;
        stats->seconds = secondsSince(spanStart);
    }
    return ok;
}

// size bytes from a job's stream; false at its end, or once a stop is caught.
static bool readStream(ChildId job, uint8_t* bytes, size_t size) {
    while (size > 0) {
        const size_t got = readChild(job, bytes, size);
        if (got == 0) return false;
        bytes += got;
        size -= got;
    }
    return true;
}

// The frames of a video come back from the jobs, in the order they deal them, to one encoder
// started as a single process starts it: the same file, byte for byte, with the sound encoded
// as the frames arrive.
static bool encodeJobStreams(const FrameDeal& deal, int last, const VideoRequest& whole,
                             const std::vector<ChildId>& jobs, std::string& error) {
    if (!startVideoWriter(whole, error)) return false;
    bool ok = true;
    for (int frame = deal.first; frame <= last && !writerFailed(error); ++frame) {
        FrameBuffer* buffer = acquireFrameBuffer();
        buffer->frame = frame;
        if (!readStream(jobs[static_cast<size_t>(dealtJob(deal, frame))], buffer->rgb.data(),
                        buffer->rgb.size())) {
            error = "a job failed";
            ok = false;
            break;
        }
        submitFrameBuffer(buffer);
    }
    if (stopSignal()) {
        abandonWriter();
        return false;
    }
    // After a writer's failure too: how ffmpeg ended is the better message.
    return finishWriter(error) && ok;
}

// A job runs ahead of the encoder by a few of its runs, within a bound on what it holds.
constexpr size_t kStreamBytes = size_t{32} << 20;

// Each job is a copy of this program that carries the show's state through the frames it is
// not dealt without drawing them, and draws its own: PNG frames it writes itself, a video's
// frames it streams back.
static bool captureWithJobs(const CaptureRequest& request, const ShowPlan& plan, int first,
                            int last, const StagedOutput& out, const VideoRequest& whole,
                            std::string& error) {
    const FrameDeal deal = dealFrames(first, last, request.jobs);
    ChildArgs job;
    job.kind = "job";
    job.values = {{"size", std::to_string(frameWidth) + "x" + std::to_string(frameHeight)},
                  {"fps", std::to_string(plan.fps)},
                  {"rate", std::to_string(plan.sound.rate)},
                  {"channels", std::to_string(plan.sound.channels)},
                  {"first", std::to_string(deal.first)},
                  {"last", std::to_string(last)},
                  {"run", std::to_string(deal.run)},
                  {"jobs", std::to_string(deal.jobs)},
                  {"threads", std::to_string(std::max(1, usableProcessors() / deal.jobs))}};
    if (request.video) {
        const size_t frames = kStreamBytes / std::max<size_t>(1, frameBytes());
        job.values["stream"] = std::to_string(std::min(3 * deal.run, static_cast<int>(frames)));
    } else {
        job.values["png"] = out.temp;
        job.values["workers"] = std::to_string(std::max(1, usableProcessors() / (2 * deal.jobs)));
    }
    std::vector<ChildId> children;
    bool ok = true;
    for (int k = 0; k < deal.jobs && ok; ++k) {
        job.values["job"] = std::to_string(k);
        children.push_back(startOwnCopy(childCommandLine(job), error));
        ok = children.back() >= 0;
        if (!ok) error = "cannot start a job: " + error;
    }
    ok = ok && (!request.video || encodeJobStreams(deal, last, whole, children, error));
    // Once the encoder failed the jobs are stopped, before their streams close under them.
    if (!ok && !stopSignal()) {
        for (ChildId child : children) stopChild(child);
    }
    for (ChildId child : children) closeChildPipe(child);
    std::vector<ChildEnd> ends;
    waitChildren(children, false, ends);
    bool jobsOk = !stopSignal();
    for (const ChildEnd& end : ends) jobsOk = jobsOk && end.status == 0;
    if (ok && !jobsOk) error = "a job failed";
    return ok && jobsOk;
}

int runJob(const ChildArgs& args) {
    std::string error;
    int first = 0, last = 0, run = 0, jobs = 0, job = 0, threads = 0, fps = 0;
    SoundFormat sound = kDefaultSoundFormat;
    const bool png = args.values.count("png") != 0;
    int writers = 0;
    if (!childInt(args, "fps", fps, error) || !childInt(args, "rate", sound.rate, error) ||
        !childInt(args, "channels", sound.channels, error) ||
        !childInt(args, "first", first, error) || !childInt(args, "last", last, error) ||
        !childInt(args, "run", run, error) || !childInt(args, "jobs", jobs, error) ||
        !childInt(args, "job", job, error) || !childInt(args, "threads", threads, error) ||
        !childInt(args, png ? "workers" : "stream", writers, error)) {
        report(error);
        return 2;
    }
    // llvmpipe reads it when the context is made: the jobs share the cores.
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
    ShowPlan plan;
    planShow(fps, sound, plan);
    const FrameDeal deal = {first, run, jobs};
    const std::string dir = png ? args.values.at("png") : "";
    auto startWriter = [&](std::string& failure) {
        if (png) return startPngWriter(dir, writers, failure);
        startFrameStream(writers);
        return true;
    };
    if (captureFrames(plan, deal, job, last, startWriter, false, true, nullptr, error)) return 0;
    if (stopSignal()) return stoppedStatus();
    report(error);
    return 1;
}

// The exit code of a staged output's end: a stop or a failure removes what was written.
static int endOutput(const StagedOutput& out, bool ok, const std::string& error) {
    if (ok && !stopSignal()) return 0;
    discardOutput(out);
    if (stopSignal()) return stoppedStatus();
    report(error);
    return 1;
}

int runCapture(const CaptureRequest& request, CaptureStats* stats) {
    const Clock::time_point start = Clock::now();
    ShowPlan plan;
    std::string audioPath, error;
    loadShowPlan(request.fps, plan, audioPath);
    int first = 0, last = 0;
    if (!captureSpan(plan, request.fromS, request.secondsS, request.frames, first, last, error)) {
        report(error);
        return 2;  // the arguments ask for frames the show does not have
    }
    std::string ffmpeg;
    if (request.video && !findProgram("ffmpeg", ffmpeg)) {
        report("ffmpeg is not in PATH; --video needs it (Debian package ffmpeg)");
        return 1;
    }
    StagedOutput out;
    if (!stageOutput(request.path, !request.video, out, error)) {
        report(error);
        return 1;
    }
    VideoRequest video;
    video.path = out.temp;
    video.fps = request.fps;
    video.audioPath = audioPath;
    video.audioStartS = frameTimeMs(first - 1, plan.fps) / 1000.0;
    video.durationS = static_cast<double>(last - first + 1) / plan.fps;

    CaptureStats measured = {last - first + 1, 0.0, 0.0};
    bool ok;
    if (request.jobs > 1) {
        ok = captureWithJobs(request, plan, first, last, out, video, error);
        measured.seconds = secondsSince(start);
    } else {
        auto startWriter = [&](std::string& failure) {
            return request.video
                       ? startVideoWriter(video, failure)
                       : startPngWriter(out.temp, std::max(2, usableProcessors() / 2), failure);
        };
        ok = captureFrames(plan, dealFrames(first, last, 1), 0, last, startWriter, request.progress,
                           false, &measured, error);
    }
    struct stat info;
    if (ok && request.video && stat(out.temp.c_str(), &info) == 0 && info.st_size == 0) {
        error = "ffmpeg ended well but wrote nothing for " + out.path;
        ok = false;
    }
    // A stop that comes this late still leaves nothing, as the message says.
    if (ok && !stopSignal()) ok = commitOutput(out, error);
    if (const int code = endOutput(out, ok, error); code != 0) return code;
    measured.wallSeconds = secondsSince(start);
    if (stats) *stats = measured;
    return 0;
}

static std::vector<std::vector<uint8_t>> sheetFrames;  // by frame number's cell

static void sheetSink(int frame) {
    sheetFrames[static_cast<size_t>(frame)].resize(kShowFrameBytes);
    readFrame(sheetFrames[static_cast<size_t>(frame)].data());
}

// The show run up to the last of the frames, each of them kept in sheetFrames.
static bool grabFrames(const ShowPlan& plan, const std::vector<int>& frames, bool progress,
                       std::string& error) {
    int last = 0;
    for (int frame : frames) last = std::max(last, frame);
    wantedFrames.assign(static_cast<size_t>(last) + 1, 0);
    for (int frame : frames) wantedFrames[static_cast<size_t>(frame)] = 1;
    sheetFrames.assign(static_cast<size_t>(last) + 1, {});
    frameSink = sheetSink;
    Clock::time_point spanStart;
    const bool ok =
        openShow(plan, error) && runFrames(plan, last, progress, false, spanStart, error);
    closeShow();
    return ok;
}

int runContactSheet(const std::string& path, int fps) {
    ShowPlan plan;
    std::string audioPath, error;
    loadShowPlan(fps, plan, audioPath);
    std::vector<SheetCell> cells;  // in scene order
    std::vector<int> frames;
    for (int scene = 1; scene <= kSceneCount; ++scene) {
        const int middle = sceneMiddleFrame(plan, scene);
        if (middle == 0) continue;
        cells.push_back({scene, middle, frameTimeMs(middle, fps), nullptr});
        frames.push_back(middle);
    }

    StagedOutput out;
    if (!stageOutput(path, false, out, error)) {
        report(error);
        return 1;
    }
    bool ok = grabFrames(plan, frames, true, error);
    if (ok && !stopSignal()) {
        for (SheetCell& cell : cells)
            cell.rgb = sheetFrames[static_cast<size_t>(cell.frame)].data();
        SheetImage sheet;
        composeContactSheet(cells, sheet);
        ok =
            writePng(out.temp.c_str(), sheet.rgb.data(), sheet.width, sheet.height, false, error) &&
            commitOutput(out, error);
    }
    return endOutput(out, ok, error);
}

int runIcons(const std::string& dir, int fps) {
    ShowPlan plan;
    std::string audioPath, error;
    loadShowPlan(fps, plan, audioPath);
    const int frame = sceneMiddleFrame(plan, kIconScene);
    if (frame == 0) {
        report("the show never reaches scene " + std::to_string(kIconScene) + ", the icon's");
        return 1;
    }
    StagedOutput out;
    if (!stageOutput(dir, true, out, error)) {
        report(error);
        return 1;
    }
    bool ok = grabFrames(plan, {frame}, false, error);
    std::vector<uint8_t> icon;
    for (int side : kIconSizes) {
        if (!ok || stopSignal()) break;
        makeIcon(sheetFrames[static_cast<size_t>(frame)].data(), side, icon);
        const std::string name =
            out.temp + "/" + std::to_string(side) + "x" + std::to_string(side) + ".png";
        ok = writePng(name.c_str(), icon.data(), side, side, false, error);
    }
    if (ok && !stopSignal()) ok = commitOutput(out, error);
    return endOutput(out, ok, error);
}
