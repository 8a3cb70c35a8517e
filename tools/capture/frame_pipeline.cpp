#include "tools/capture/frame_pipeline.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/child_process.h"
#include "platform/paths.h"
#include "platform/system_texts.h"
#include "shell/show_run.h"
#include "tools/sheet_image.h"

enum class WriterKind { Png, Video, Stream };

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
static ChildId ffmpeg = -1;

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
    lowerThisThread();  // below the rasteriser, as ffmpeg is
    while (FrameBuffer* frame = takeQueued()) {
        std::string error;
        if (!failedAlready()) {
            writePng(inFolder(pngDir, pngFrameName(frame->frame)).c_str(), frame->rgb.data(),
                     frameWidth, frameHeight, true, error);
        }
        giveBack(frame, error);
    }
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
            if (!writeChild(ffmpeg, topFirst.data(), topFirst.size(), error))
                error = "writing frames to ffmpeg: " + error;
        }
        giveBack(frame, error);
    }
}

static void streamWriterMain() {
    pthread_setname_np(pthread_self(), "stream writer");
    while (FrameBuffer* frame = takeQueued()) {
        std::string error;
        if (!failedAlready() && !writeToParent(frame->rgb.data(), frame->rgb.size(), error)) {
            error = "the capture stopped reading this job's frames";
        }
        giveBack(frame, error);
    }
}

std::string pngFrameName(int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "%06d.png", frame);
    return name;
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
    std::string program;
    if (!findProgram("ffmpeg", program)) {
        error = kNoEncoder;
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
    // The show's RGB in BT.709's matrix at limited range, and the stream tagged so, at every
    // size: players read untagged video above 576 rows as BT.709, below as BT.601, and
    // swscale's default is BT.601 (the colours shifted by several dB in red and blue).
    args.insert(args.end(), {"-vf", "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p",
                             "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc",
                             "bt709", "-color_range", "tv"});
    // x264's memory grows with its frame threads (by default 1.5 a core: 3.0 GiB at 3840x2160
    // on 13 cores against 1.7 on 2) and its lookahead (veryfast's 10 frames): both fixed, so
    // that the encoder's memory is known on every machine (memory_budget.h), and its
    // bytes are the same everywhere. Four threads cost the capture about 1 % of its time.
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "15", "-threads",
                             std::to_string(kEncoderThreads), "-x264-params",
                             "rc-lookahead=" + std::to_string(kEncoderLookahead), "-pix_fmt",
                             "yuv420p", "-profile:v", "high", "-movflags", "+faststart"});
    if (sound) args.insert(args.end(), {"-c:a", "aac", "-b:a", "192k"});
    args.insert(args.end(), {"-f", "mp4", request.path});

    // The rasteriser's threads finish a frame only when the last of them does, so one preempted
    // by the encoder holds up the whole frame; the encoder takes the gaps between their bursts.
    ffmpeg = startProgram(program, args, true, error);
    if (ffmpeg < 0) return false;
    writerKind = WriterKind::Video;
    resetPool(4);
    writers.emplace_back(videoWriterMain);
    return true;
}

void startFrameStream(int buffers) {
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
    closeChildPipe(ffmpeg);  // ffmpeg's end of input
}

bool finishWriter(std::string& error) {
    joinWriters();
    bool ok = !writerFailed(error);
    if (ffmpeg >= 0) {
        // Nothing of an encoder that is asked to stop is kept, so it gets no time to finish.
        std::vector<ChildEnd> ends;
        waitChildren({ffmpeg}, true, false, ends);
        ffmpeg = -1;
        // How ffmpeg ended says more than the broken pipe its end left to the writer.
        const ChildEnd& end = ends[0];
        if (end.status != 0) {
            error = end.killed ? "ffmpeg " + end.text
                               : "ffmpeg failed with " + end.text + " (its message is above)";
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
    killChild(ffmpeg);
    std::string ignored;
    finishWriter(ignored);
}
