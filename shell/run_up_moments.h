// shell/run_up_moments.h: saved moments of the canonical run-up (the virtual clock at kRunUpFps
// from the show's start): the show's state after every kMomentFrames frames, so that a run-up
// starts from the last one before its target instead of from the start. They come from the file
// the build makes beside the kit (demo-capture --moments) or are kept as run-ups pass them.
// Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "music/sound_format.h"
#include "shell/show_state.h"

constexpr int kMomentFrames = 60;               // one a second of the run-up's clock
constexpr char kMomentsFile[] = "moments.bin";  // in the kit's folder; the show runs without it

// The state after frame (a multiple of kMomentFrames, at least kMomentFrames) of the run-up for
// a soundtrack of this format. Its driver fields (lastFrameTime, framesRun) are 0: they are the
// driver's. A moment kept for one format puts those of any other out. One that differs from the
// kit file's moment there, matrices aside, puts the file's out with a line on stderr, and is not
// kept either (the run-up that reached it started from one of the file's): false then.
bool keepMoment(int frame, SoundFormat sound, const ShowState& state);
// The moments held are the kit file's, and no run-up has yet reached one of them as the file
// has it: the first run-up starts a moment further back, to check one on its way.
bool fileMomentsUnchecked();
// The latest moment at or before frame for this format: its frame, and the state in `state`;
// 0 (state untouched) when there is none, and the run-up starts from the start.
int momentAtOrBefore(int frame, SoundFormat sound, ShowState& state);
int momentsKept();  // how many, for the messages and the bench
void forgetMoments();

// The moments file: what it is made for (the program's version, the state record's layout, the
// clock and the soundtrack's format), then moments kMomentFrames, 2 kMomentFrames ... in order,
// then a checksum of all that. encodeMoments writes the moments kept without a gap from the first.
std::vector<uint8_t> encodeMoments(SoundFormat sound);
// Replaces the moments kept by those of the file when it was made for this program and this
// soundtrack format and is whole; otherwise keeps none and why says what does not fit.
bool decodeMoments(const std::vector<uint8_t>& bytes, SoundFormat sound, std::string& why);

// Off: the kit's moments file is never read (demo-capture --moments, which makes it, and tests).
// Written by the program entries and tests before the first run-up.
extern bool kitMomentsWanted;
// The first time in a process, when kitMomentsWanted: reads the kit's moments file (dataPath)
// and keeps its moments. Without one the run-ups keep their own as they pass; one that does not
// fit is passed over with one line on stderr saying why.
void lookForKitMoments(SoundFormat sound);
