// shell/timeline.h: the soundtrack's position picks the scene. Main thread, once per frame pass.
#pragma once

#include <cstdint>

#include "render/frame_state.h"

struct TimelineRow {
    uint32_t position;  // the row applies once the position is strictly greater
    int scene;          // 0 on the end row
};

constexpr uint32_t showEndPosition = 24500000;
constexpr TimelineRow sceneTimeline[] = {
    {0, kFirstScene}, {2600000, 6},  {3200000, 3},  {3900000, 5},         {4500000, 10},
    {5100000, 2},     {7900000, 11}, {9000000, 7},  {11600000, 6},        {12900000, 1},
    {15500000, 10},   {16700000, 9}, {19300000, 4}, {showEndPosition, 0},
};

extern int showFinished;  // 1 once the end row is passed; cleared only by rewindShow

// sceneId for the next frame from the music's position (bytes of decoded PCM, as the driver has it
// after the frame: shell/show_step.h); fadeLevel 0 when it changes.
void updateTimeline(uint32_t position);
// The whole show back at its start: showFinished 0 and everything render carries from frame to
// frame (rewindShowState). For a run that replays the timeline (planShow) before the show itself
// starts, and for tests that begin a show afresh. GL state is the caller's.
void rewindShow();
