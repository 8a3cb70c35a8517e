/*
 * Draws one frame at a given step; stepShow then moves the timeline on too.
 */
#include "shell/show_step.h"

#include "render/frame_state.h"
#include "render/scene.h"
#include "shell/timeline.h"

int headlessFrame;

void drawShowFrame(float step) {
    frameStep = step;
    renderFrame();
}

void stepShow(float step, uint32_t position) {
    drawShowFrame(step);
    updateTimeline(position);
}
