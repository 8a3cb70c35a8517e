// tools/capture/capture.h: the capture modes: PNG frames, an MP4, the contact sheet, the icons.
// Each runs the show in this process, or with jobs in copies of this program; call it from a
// process that has no GL context yet. Outputs appear under their names only when complete.
#pragma once

#include <string>

#include "shell/show_run.h"

struct CaptureRequest {
    bool video;  // an MP4 at path; otherwise PNG frames in the directory path
    std::string path;
    int fps;
    double fromS;     // frames from this point of the soundtrack on
    double secondsS;  // the span's length; below 0 when not given
    int frames;       // the span's length in frames; below 0 when not given
    int jobs;         // processes that share the span
    bool progress;    // the progress line on stderr
    // The frames before the span drawn, inside a 1 x 1 view, as the show draws them; otherwise
    // they only carry its state forward (the same frames, sooner, with fewer GL calls).
    bool fullRunUp;
    bool noClobber;  // an output that exists is an error before the first frame, not replaced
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
// loadShowPlan and captureSpan for a span the command line asks for; false, with a usage error on
// stderr, when the show has no such frames.
bool planSpan(int fps, double fromS, double secondsS, int frames, ShowPlan& plan,
              std::string& audioPath, int& first, int& last);
int runCapture(const CaptureRequest& request, CaptureStats* stats);  // exit code; errors on stderr
int runContactSheet(const std::string& path, int fps, bool noClobber);
// DIR/48x48.png and the other kIconSizes, from the middle of scene kIconScene's first appearance.
int runIcons(const std::string& dir, int fps, bool noClobber);
// The run-up's saved moments for the kit's soundtrack (shell/run_up_moments.h), made by a
// run-up through the whole show from its start, into FILE: the build puts it in the kit.
int runMoments(const std::string& file, bool noClobber);
