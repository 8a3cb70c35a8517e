// tools/capture/jobs.h: a capture shared among processes, each a copy of this program (a job)
// started with --child job. Call it from a process with no GL context.
#pragma once

#include <vector>

#include "tools/capture/capture.h"
#include "tools/capture/child_args.h"
#include "tools/capture/frame_pipeline.h"
#include "tools/capture/staged_output.h"

// How jobs share frames [first, last]: runs of `run` frames from first on, dealt round robin (run
// k to job k % jobs), so that each job meets every scene and the frames come out nearly in
// order. A job carries the state through the others' runs without drawing them.
constexpr int kDealFrames = 4;  // a run's length, unless the span is too short for every job
struct FrameDeal {
    int first, run, jobs;  // jobs: cut to the runs the span holds
};
FrameDeal dealFrames(int first, int last, int jobs);
int dealtJob(const FrameDeal& deal, int frame);                           // 0 .. deal.jobs - 1
std::vector<char> dealtFrames(const FrameDeal& deal, int job, int last);  // [n]: n is job's

// Frames [first, last] in request.jobs jobs: PNG frames into out.temp, or one video as `whole`
// asks for it, encoded here from the frames the jobs stream back.
bool captureWithJobs(const CaptureRequest& request, const ShowPlan& plan, int first, int last,
                     const StagedOutput& out, const VideoRequest& whole, std::string& error);
int runJob(const ChildArgs& args);  // a job's share, in the copy that captureWithJobs started
