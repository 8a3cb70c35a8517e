// tools/capture/contact_sheet.h: a labelled grid of half-size frames, one cell per scene.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/sheet_image.h"

struct SheetCell {
    int scene;
    int frame;
    uint32_t timeMs;     // when the frame was presented
    const uint8_t* rgb;  // a whole frame, bottom row first
};

void composeContactSheet(const std::vector<SheetCell>& cells, SheetImage& sheet);
