#include "tools/capture/frame_pipeline.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "shell/show_run.h"
#include "tools/capture/child_process.h"
#include "tools/sheet_image.h"

extern char** environ;

enum class WriterKind { Png, Video, Stream };

constexpr int kEncoderNice = 10;  // niceness of ffmpeg and of the png writers

// Written under lock by the main thread and the writers.
static struct {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::unique_ptr<FrameBuffer>> pool;
    std::vector<FrameBuffer*> spare;
    std::deque<FrameBuffer*> queued;
    bool closing;
    std::string error;  // the first failure; later frames are taken and dropped
} pipeline;

static WriterKind writerKind;
static std::vector<std::thread> writers;
static std::string pngDir;
static int ffmpegInput = -1;  // our end of the pipe to ffmpeg's stdin, or the frame stream
static pid_t ffmpegPid = -1;

static void resetPool(int buffers) {
    pipeline.pool.clear();
    pipeline.spare.clear();
    pipeline.queued.clear();
    pipeline.closing = false;
    pipeline.error.clear();
    for (int i = 0; i < buffers; ++i) {
        pipeline.pool.push_back(std::make_unique<FrameBuffer>());
        pipeline.pool.back()->rgb.resize(frameBytes());
        pipeline.spare.push_back(pipeline.pool.back().get());
    }
}

// Null once the pipeline is closing and nothing is left.
static FrameBuffer* takeQueued() {
    std::unique_lock<std::mutex> hold(pipeline.lock);
    pipeline.changed.wait(hold, [] { return !pipeline.queued.empty() || pipeline.closing; });
    if (pipeline.queued.empty()) return nullptr;
    FrameBuffer* frame = pipeline.queued.front();
    pipeline.queued.pop_front();
    return frame;
}

static void giveBack(FrameBuffer* frame, const std::string& error) {
    std::lock_guard<std::mutex> hold(pipeline.lock);
    if (!error.empty() && pipeline.error.empty()) pipeline.error = error;
    pipeline.spare.push_back(frame);
    pipeline.changed.notify_all();
}

static bool failedAlready() {
    std::lock_guard<std::mutex> hold(pipeline.lock);
    return !pipeline.error.empty();
}

static void pngWriterMain() {
    pthread_setname_np(pthread_self(), "png writer");
    // Below the rasteriser, as ffmpeg is: PRIO_PROCESS with a thread id names that one thread.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kEncoderNice);
    while (FrameBuffer* frame = takeQueued()) {
        std::string error;
        if (!failedAlready()) {
            char name[32];
            std::snprintf(name, sizeof name, "/%06d.png", frame->frame);
            writePng((pngDir + name).c_str(), frame->rgb.data(), frameWidth, frameHeight, true,
                     error);
        }
        giveBack(frame, error);
    }
}

static bool writeAll(int fd, const uint8_t* bytes, size_t size, std::string& error) {
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            error = errno == EPIPE ? "ffmpeg stopped reading frames (its message is above)"
                                   : std::string("writing to ffmpeg: ") + std::strerror(errno);
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

static void videoWriterMain() {
    pthread_setname_np(pthread_self(), "video writer");
    std::vector<uint8_t> topFirst(frameBytes());
    const size_t row = static_cast<size_t>(frameWidth) * 3;
    while (FrameBuffer* frame = takeQueued()) {
        std::string error;
        if (!failedAlready()) {
            for (int y = 0; y < frameHeight; ++y) {
                std::memcpy(&topFirst[y * row], &frame->rgb[(frameHeight - 1 - y) * row], row);
            }
            writeAll(ffmpegInput, topFirst.data(), topFirst.size(), error);
        }
        giveBack(frame, error);
    }
}

static void streamWriterMain() {
    pthread_setname_np(pthread_self(), "stream writer");
    while (FrameBuffer* frame = takeQueued()) {
        std::string error;
        if (!failedAlready() &&
            !writeAll(ffmpegInput, frame->rgb.data(), frame->rgb.size(), error)) {
            error = "the capture stopped reading this job's frames";
        }
        giveBack(frame, error);
    }
}

bool startPngWriter(const std::string& dir, int workers, std::string& error) {
    (void)error;
    writerKind = WriterKind::Png;
    pngDir = dir;
    if (workers < 1) workers = 1;
    resetPool(workers + 2);
    for (int i = 0; i < workers; ++i) writers.emplace_back(pngWriterMain);
    return true;
}

bool findProgram(const char* name, std::string& path) {
    const char* search = std::getenv("PATH");
    std::string dirs = search ? search : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
        const std::string candidate = dir + "/" + name;
        struct stat info;
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            path = candidate;
            return true;
        }
        start = end + 1;
    }
    return false;
}

static std::string decimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

std::vector<std::string> soundInputArgs(const VideoRequest& request) {
    if (request.audioPath.empty()) return {};
    return {"-stream_loop", "-1",
            "-ss",          decimal(request.audioStartS),
            "-t",           decimal(request.durationS),
            "-i",           request.audioPath};
}

bool startVideoWriter(const VideoRequest& request, std::string& error) {
    std::string ffmpeg;
    if (!findProgram("ffmpeg", ffmpeg)) {
        error = "ffmpeg is not in PATH; --video needs it (Debian package ffmpeg)";
        return false;
    }
    const std::string size = std::to_string(frameWidth) + "x" + std::to_string(frameHeight);
    const std::string rate = std::to_string(request.fps);
    std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
                                     "-f",     "rawvideo",     "-pix_fmt",  "rgb24", "-video_size",
                                     size,     "-framerate",   rate,        "-i",    "pipe:0"};
    const std::vector<std::string> soundInput = soundInputArgs(request);
    const bool sound = !soundInput.empty();
    args.insert(args.end(), soundInput.begin(), soundInput.end());
    args.insert(args.end(), {"-map", "0:v:0"});
    if (sound) args.insert(args.end(), {"-map", "1:a:0"});
    // veryfast at crf 15 matches medium at crf 17 in PSNR (51.4 dB on the show's frames) for
    // half the encoder's CPU, which the rasteriser's threads want.
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "15", "-pix_fmt",
                             "yuv420p", "-profile:v", "high", "-movflags", "+faststart"});
    if (sound) args.insert(args.end(), {"-c:a", "aac", "-b:a", "192k"});
    args.insert(args.end(), {"-f", "mp4", request.path});

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe for ffmpeg: ") + std::strerror(errno);
        return false;
    }
    fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);  // a frame and a half, if the system allows it
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int spawned =
        posix_spawn(&ffmpegPid, ffmpeg.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (spawned != 0) {
        close(fds[1]);
        ffmpegPid = -1;
        error = ffmpeg + ": " + std::strerror(spawned);
        return false;
    }
    // The rasteriser's threads finish a frame only when the last of them does, so one preempted
    // by the encoder holds up the whole frame; the encoder takes the gaps between their bursts.
    setpriority(PRIO_PROCESS, static_cast<id_t>(ffmpegPid), kEncoderNice);
    signal(SIGPIPE, SIG_IGN);  // a dead ffmpeg shows as EPIPE on the next write
    ffmpegInput = fds[1];
    writerKind = WriterKind::Video;
    resetPool(4);
    writers.emplace_back(videoWriterMain);
    return true;
}

void startFrameStream(int fd, int buffers) {
    signal(SIGPIPE, SIG_IGN);  // a parent that stopped reading shows as EPIPE
    ffmpegInput = fd;
    writerKind = WriterKind::Stream;
    resetPool(std::max(2, buffers));
    writers.emplace_back(streamWriterMain);
}

FrameBuffer* acquireFrameBuffer() {
    std::unique_lock<std::mutex> hold(pipeline.lock);
    pipeline.changed.wait(hold, [] { return !pipeline.spare.empty(); });
    FrameBuffer* frame = pipeline.spare.back();
    pipeline.spare.pop_back();
    return frame;
}

void submitFrameBuffer(FrameBuffer* frame) {
    std::lock_guard<std::mutex> hold(pipeline.lock);
    pipeline.queued.push_back(frame);
    pipeline.changed.notify_all();
}

bool writerFailed(std::string& error) {
    std::lock_guard<std::mutex> hold(pipeline.lock);
    if (pipeline.error.empty()) return false;
    error = pipeline.error;
    return true;
}

static void joinWriters() {
    {
        std::lock_guard<std::mutex> hold(pipeline.lock);
        pipeline.closing = true;
        pipeline.changed.notify_all();
    }
    for (std::thread& writer : writers) writer.join();
    writers.clear();
    if (ffmpegInput >= 0) close(ffmpegInput);
    ffmpegInput = -1;
}

bool finishWriter(std::string& error) {
    joinWriters();
    bool ok = !writerFailed(error);
    if (ffmpegPid > 0) {
        // Nothing of an encoder that is asked to stop is kept, so it gets no time to finish.
        std::vector<int> status;
        waitChildren({ffmpegPid}, SIGKILL, status);
        ffmpegPid = -1;
        // How ffmpeg ended says more than the broken pipe its end left to the writer.
        const int end = status[0];
        if (!(WIFEXITED(end) && WEXITSTATUS(end) == 0)) {
            error = WIFEXITED(end)
                        ? "ffmpeg failed with " + describeEnd(end) + " (its message is above)"
                        : "ffmpeg " + describeEnd(end);
            ok = false;
        }
    }
    pipeline.pool.clear();
    pipeline.spare.clear();
    return ok;
}

void abandonWriter() {
    {
        std::lock_guard<std::mutex> hold(pipeline.lock);
        if (pipeline.error.empty()) pipeline.error = "abandoned";
    }
    if (ffmpegPid > 0) kill(ffmpegPid, SIGKILL);
    std::string ignored;
    finishWriter(ignored);
}
