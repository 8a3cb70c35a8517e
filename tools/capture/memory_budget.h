// tools/capture/memory_budget.h: what a capture's processes hold at their peak, by the frame's
// size (frameWidth x frameHeight), and how many jobs the machine's available memory holds beside
// a video's encoder. Main thread, once the size is known and before the first frame.
#pragma once

#include <cstdint>
#include <string>

int64_t jobBytes();         // one job, or the one process when there are no jobs
int64_t encoderBytes();     // ffmpeg, x264's threads and lookahead bounded (frame_pipeline.h)
int64_t feederBytes();      // the capture that feeds its jobs' frames to ffmpeg
int64_t availableMemory();  // what the system says it can give without swapping; -1 unknown

struct JobsFit {
    int jobs;         // what runs: the jobs asked for, fewer, or 0 when not even one fits
    std::string why;  // when fewer or none: a line saying why
};
// For a capture that asks for `asked` jobs on `cores` with `available` bytes (below 0: not
// known, and only the cores count).
JobsFit fitJobs(int asked, bool video, int cores, int64_t available);
