#include "tools/capture/jobs.h"

#include <stdlib.h>

#include <algorithm>

#include "platform/processors.h"
#include "tools/capture/frame_runner.h"
#include "tools/capture/stop_signal.h"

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

std::vector<char> dealtFrames(const FrameDeal& deal, int job, int last) {
    std::vector<char> wanted(static_cast<size_t>(last) + 1, 0);
    for (int frame = deal.first; frame <= last; ++frame)
        wanted[static_cast<size_t>(frame)] = dealtJob(deal, frame) == job;
    return wanted;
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
// as the frames arrive. A job's stream that ends early gives its number in `failed` and the
// frame in `frameMissed`.
static bool encodeJobStreams(const FrameDeal& deal, int last, const VideoRequest& whole,
                             const std::vector<ChildId>& jobs, int& failed, int& frameMissed,
                             std::string& error) {
    if (!startVideoWriter(whole, error)) return false;
    bool ok = true;
    int stoppedAt = deal.first;
    for (int frame = deal.first; frame <= last && !writerFailed(error); stoppedAt = ++frame) {
        FrameBuffer* buffer = acquireFrameBuffer();
        buffer->frame = frame;
        const int job = dealtJob(deal, frame);
        if (!readStream(jobs[static_cast<size_t>(job)], buffer->rgb.data(), buffer->rgb.size())) {
            failed = job;
            frameMissed = frame;
            ok = false;
            break;
        }
        submitFrameBuffer(buffer);
    }
    if (stopSignal()) {
        abandonWriter();
        return false;
    }
    const bool encoderFailed = ok && stoppedAt <= last && writerFailed(error);
    // After a writer's failure too: how ffmpeg ended is the better message.
    ok = finishWriter(error) && ok;
    if (encoderFailed) {
        std::vector<char> span(static_cast<size_t>(last) + 1, 0);
        std::fill(span.begin() + deal.first, span.end(), 1);
        error += stoppedAtText(span, stoppedAt);
    }
    return ok;
}

// "job 2 of 4 (frames 5-8, 21-24, ..., 85-88)": its first two runs and its last.
static std::string describeJob(const FrameDeal& deal, int job, int last) {
    std::vector<std::string> runs;
    for (int start = deal.first + job * deal.run; start <= last; start += deal.run * deal.jobs) {
        const int end = std::min(last, start + deal.run - 1);
        runs.push_back(end > start ? std::to_string(start) + "-" + std::to_string(end)
                                   : std::to_string(start));
    }
    std::string text =
        "job " + std::to_string(job + 1) + " of " + std::to_string(deal.jobs) + " (frames ";
    for (size_t i = 0; i < runs.size(); ++i) {
        if (i == 2 && runs.size() > 3) {
            text += ", ..., " + runs.back();
            break;
        }
        text += (i > 0 ? ", " : "") + runs[i];
    }
    return text + ")";
}

// A job runs ahead of the encoder by a few of its runs, within a bound on what it holds.
constexpr size_t kStreamBytes = size_t{32} << 20;

// Each job is a copy of this program that carries the show's state through the frames it is
// not dealt without drawing them, and draws its own: PNG frames it writes itself, a video's
// frames it streams back.
bool captureWithJobs(const CaptureRequest& request, const ShowPlan& plan, int first, int last,
                     const StagedOutput& out, const VideoRequest& whole, std::string& error) {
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
                  {"threads", std::to_string(std::max(1, usableProcessors() / deal.jobs))},
                  {"state-only", request.fullRunUp ? "0" : "1"}};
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
    int failed = -1, frameMissed = 0;
    ok = ok && (!request.video ||
                encodeJobStreams(deal, last, whole, children, failed, frameMissed, error));
    // Once the encoder or a job's stream failed the jobs are stopped, before their streams close
    // under them.
    if (!ok && !stopSignal()) {
        for (ChildId child : children) stopChild(child);
    }
    for (ChildId child : children) closeChildPipe(child);
    // Once a job has failed nothing of the capture is kept: the others are stopped.
    std::vector<ChildEnd> ends;
    const int firstFailed = waitChildren(children, false, true, ends);
    if (stopSignal()) return false;
    if (failed < 0 && ok) failed = firstFailed;
    if (failed < 0) return ok;
    const ChildEnd& end = ends[static_cast<size_t>(failed)];
    error = describeJob(deal, failed, last);
    if (end.status == 0) {
        error += " ended its frames before frame " + std::to_string(frameMissed);
    } else {
        error +=
            end.killed ? " " + end.text : " failed with " + end.text + " (its message is above)";
    }
    return false;
}

int runJob(const ChildArgs& args) {
    std::string error;
    int first = 0, last = 0, run = 0, jobs = 0, job = 0, threads = 0, fps = 0;
    SoundFormat sound = kDefaultSoundFormat;
    const bool png = args.values.count("png") != 0;
    int writers = 0, stateOnly = 1;
    if (!childInt(args, "state-only", stateOnly, error) || !childInt(args, "fps", fps, error) ||
        !childInt(args, "rate", sound.rate, error) ||
        !childInt(args, "channels", sound.channels, error) ||
        !childInt(args, "first", first, error) || !childInt(args, "last", last, error) ||
        !childInt(args, "run", run, error) || !childInt(args, "jobs", jobs, error) ||
        !childInt(args, "job", job, error) || !childInt(args, "threads", threads, error) ||
        !childInt(args, png ? "workers" : "stream", writers, error)) {
        report(error);
        return 2;
    }
    // llvmpipe reads it when the context is made: the jobs share the cores. putenv keeps the
    // string itself, so it lives as long as the process.
    static std::string threadCount;
    threadCount = "LP_NUM_THREADS=" + std::to_string(threads);
    putenv(threadCount.data());
    ShowPlan plan;
    planShow(fps, sound, plan);
    const FrameDeal deal = {first, run, jobs};
    const std::string dir = png ? args.values.at("png") : "";
    auto startWriter = [&](std::string& failure) {
        if (png) return startPngWriter(dir, writers, failure);
        startFrameStream(writers);
        return true;
    };
    if (captureFrames(plan, dealtFrames(deal, job, last), startWriter, false, stateOnly != 0,
                      nullptr, error))
        return 0;
    if (stopSignal()) return stoppedStatus();
    report("job " + std::to_string(job + 1) + " of " + std::to_string(jobs) + ": " + error);
    return 1;
}
