// tools/capture/frame_runner.h: one show run on its virtual clock up to the last frame wanted;
// the frames wanted are drawn in the letterbox and read back, the others inside a 1 x 1 view.
// One show at a time, from the main thread of a process with no GL context yet.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/show_run.h"

// Frames n with wanted[n] set go to the writer that startWriter starts (frame_pipeline.h); with
// stateOnly the others carry the state forward without drawing. seconds: from the first wanted
// frame's pass to the writer's end. A stop abandons the writer and returns false.
bool captureFrames(const ShowPlan& plan, const std::vector<char>& wanted,
                   const std::function<bool(std::string&)>& startWriter, bool progress,
                   bool stateOnly, double* seconds, std::string& error);
// "; stopped at frame N (the span is FIRST-LAST)", for a writer that failed at frame N.
std::string stoppedAtText(const std::vector<char>& wanted, int frame);
// The show run up to the last of frames, each of them kept whole in rgb[frame] (bottom row
// first).
bool grabFrames(const ShowPlan& plan, const std::vector<int>& frames, bool progress,
                std::vector<std::vector<uint8_t>>& rgb, std::string& error);
