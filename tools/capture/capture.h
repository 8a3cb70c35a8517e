// tools/capture/capture.h: the capture modes: PNG frames, an MP4, the contact sheet, the icons.
// Each runs the show in this process, or with jobs in copies of this program; call it from a
// process that has no GL context yet. Outputs appear under their names only when complete.
#pragma once

#include <string>

#include "shell/show_run.h"
#include "tools/capture/child_args.h"

struct CaptureRequest {
    bool video;  // an MP4 at path; otherwise PNG frames in the directory path
    std::string path;
    int fps;
    double fromS;     // frames from this point of the soundtrack on
    double secondsS;  // the span's length; below 0 when not given
    int frames;       // the span's length in frames; below 0 when not given
    int jobs;         // processes that share the span
    bool progress;    // the progress line on stderr
};

struct CaptureStats {
    int frames;
    double seconds;      // from the span's first frame pass to the finished output
    double wallSeconds;  // the whole call: start-up and the frames before the span included
};

// The soundtrack's format, or the default when there is none (audioPath is then empty).
void loadShowPlan(int fps, ShowPlan& plan, std::string& audioPath);
// Frames [first, last] of the show for a start point and a length (both optional).
bool captureSpan(const ShowPlan& plan, double fromS, double secondsS, int frames, int& first,
                 int& last, std::string& error);
// How jobs share frames [first, last]: runs of `run` frames from first on, dealt round robin (run
// k to job k % jobs), so that each job meets every scene and the frames come out nearly in
// order. A job carries the state through the others' runs without drawing them.
constexpr int kDealFrames = 4;  // a run's length, unless the span is too short for every job
struct FrameDeal {
    int first, run, jobs;  // jobs: cut to the runs the span holds
};
FrameDeal dealFrames(int first, int last, int jobs);
int dealtJob(const FrameDeal& deal, int frame);                      // 0 .. deal.jobs - 1
int runCapture(const CaptureRequest& request, CaptureStats* stats);  // exit code; errors on stderr
int runJob(const ChildArgs& args);  // a job's share, in a copy that runCapture started
int runContactSheet(const std::string& path, int fps);
// DIR/48x48.png and the other kIconSizes, from the middle of scene kIconScene's first appearance.
int runIcons(const std::string& dir, int fps);
