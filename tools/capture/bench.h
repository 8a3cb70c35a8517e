// tools/capture/bench.h: the benchmark. Every figure is a ratio to a floor measured in the same
// run; each show runs in a fresh copy of this program. Prints "key: value" lines on stdout.
#pragma once

#include "tools/capture/capture.h"
#include "tools/capture/child_args.h"

// span gives fps, the span the render and capture figures cover, and the jobs to compare;
// startupOnly stops after the start-up figures.
int runBench(const CaptureRequest& span, bool startupOnly);
int runBenchChild(const ChildArgs& args);  // one of runBench's fresh processes
