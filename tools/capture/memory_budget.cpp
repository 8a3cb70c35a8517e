#include "tools/capture/memory_budget.h"

#include <algorithm>
#include <cstdio>

#include "shell/show_run.h"

// What one job holds at its peak: its context, textures and decoders, whose share does not
// depend on the frame's size, and copies of the frame (the rasteriser's colour and depth
// buffers, the read-back, the writers' buffers). Jobs beyond the cores only share them, and
// beyond the available memory end in the OOM killer. Each budget is above the largest peak of
// whole runs measured at 800x600 to 7680x4320, on 2 cores and on 15, spans long enough to fill
// the encoder's lookahead many times (scripts/capture-memory; docs/performance.md).
constexpr int64_t kJobBaseBytes = int64_t{256} << 20;
constexpr int64_t kJobFrameCopies = 10;
// ffmpeg: x264's frames in flight (4 threads, the lookahead's 10 frames, the B-frames and the
// references), the filter's converted frames and the input's queue of raw ones.
constexpr int64_t kEncoderBaseBytes = int64_t{256} << 20;
constexpr int64_t kEncoderFrameCopies = 60;
// The capture feeding the encoder: its pool of four frames, the one it turns upright, and what
// a job's pipe holds.
constexpr int64_t kFeederBaseBytes = int64_t{64} << 20;
constexpr int64_t kFeederFrameCopies = 6;

static int64_t frames(int64_t copies) {
    return copies * static_cast<int64_t>(frameBytes());
}

int64_t jobBytes() {
    return kJobBaseBytes + frames(kJobFrameCopies);
}

int64_t encoderBytes() {
    return kEncoderBaseBytes + frames(kEncoderFrameCopies);
}

int64_t feederBytes() {
    return kFeederBaseBytes + frames(kFeederFrameCopies);
}

int64_t availableMemory() {
    FILE* file = std::fopen("/proc/meminfo", "r");
    if (!file) return -1;
    char line[128];
    long long kb = -1;
    while (std::fgets(line, sizeof line, file)) {
        if (std::sscanf(line, "MemAvailable: %lld kB", &kb) == 1) break;
    }
    std::fclose(file);
    return kb < 0 ? -1 : kb * 1024;
}

static std::string megabytes(int64_t bytes) {
    return std::to_string((bytes + (1 << 19)) >> 20) + " MiB";
}

JobsFit fitJobs(int asked, bool video, int cores, int64_t available) {
    const std::string size = std::to_string(frameWidth) + "x" + std::to_string(frameHeight);
    // One process draws and feeds the encoder itself; jobs need the feeder beside them.
    const int64_t alone = jobBytes() + (video ? encoderBytes() : 0);
    if (available >= 0 && available < alone) {
        return {0, "at " + size + " " + (video ? "a video" : "a capture") + " needs about " +
                       megabytes(alone) + " (" + megabytes(jobBytes()) + " drawing" +
                       (video ? ", " + megabytes(encoderBytes()) + " for the encoder" : "") +
                       ") and " + megabytes(available) +
                       " of memory is available; nothing was drawn"};
    }
    const int64_t beside = video ? encoderBytes() + feederBytes() : 0;
    const int64_t fit =
        available < 0 ? asked : std::max<int64_t>(1, (available - beside) / jobBytes());
    const int limit = static_cast<int>(std::min<int64_t>(std::min(cores, asked), fit));
    if (limit >= asked) return {asked, ""};
    if (available < 0) {
        return {limit, "--jobs " + std::to_string(asked) + ": using " + std::to_string(limit) +
                           " (" + std::to_string(cores) + " cores)"};
    }
    char text[300];
    std::snprintf(text, sizeof text,
                  "--jobs %d: using %d (%d cores; %s of available memory holds %lld jobs of %s at "
                  "%s%s)",
                  asked, limit, cores, megabytes(available).c_str(), static_cast<long long>(fit),
                  megabytes(jobBytes()).c_str(), size.c_str(),
                  video ? (" beside the encoder's " + megabytes(encoderBytes()) +
                           " and the feeder's " + megabytes(feederBytes()))
                              .c_str()
                        : "");
    return {limit, text};
}
