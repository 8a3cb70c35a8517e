/*
 * Lays frames out in rows of four, each shrunk to half size with a line of text beneath.
 * composeContactSheet sizes and clears the sheet, then drawThumb and drawText fill one cell after
 * another. Rows are flipped on the way: the frames come bottom row first, the sheet is filled from
 * the top.
 */
#include "tools/capture/contact_sheet.h"

#include <cstdio>

#include "shell/show_run.h"

constexpr int kColumns = 4;
constexpr int kThumbWidth = kShowWidth / 2;
constexpr int kThumbHeight = kShowHeight / 2;
constexpr int kGap = 8;
constexpr int kLabelHeight = 24;
constexpr int kGlyphScale = 2;
constexpr uint8_t kBackground = 32;
constexpr uint8_t kInk[3] = {230, 230, 230};

// A 2 x 2 box filter; the source is bottom row first.
static void drawThumb(SheetImage& sheet, int x, int y, const uint8_t* frame) {
    constexpr int kRow = kShowWidth * 3;
    for (int ty = 0; ty < kThumbHeight; ++ty) {
        // For ty = 0 these are the frame's two topmost rows, the last two in memory.
        const uint8_t* upper = frame + static_cast<size_t>(kShowHeight - 1 - 2 * ty) * kRow;
        const uint8_t* lower = upper - kRow;
        uint8_t* out = &sheet.rgb[(static_cast<size_t>(y + ty) * sheet.width + x) * 3];
        for (int tx = 0; tx < kThumbWidth; ++tx) {
            for (int c = 0; c < 3; ++c) {
                // Two source pixels of three bytes make one thumbnail pixel; i + 3 is the
                // right-hand neighbour's same channel.
                const int i = tx * 6 + c;
                // The 2 rounds to nearest: 10, 10, 11 and 11 give 44 / 4 = 11.
                out[tx * 3 + c] = static_cast<uint8_t>(
                    (upper[i] + upper[i + 3] + lower[i] + lower[i + 3] + 2) / 4);
            }
        }
    }
}

void composeContactSheet(const std::vector<SheetCell>& cells, SheetImage& sheet) {
    const int count = static_cast<int>(cells.size());
    // Rounds up, so 5 cells take (5 + 3) / 4 = 2 rows.
    const int rows = (count + kColumns - 1) / kColumns;
    sheet.width = kGap + kColumns * (kThumbWidth + kGap);
    sheet.height = kGap + rows * (kThumbHeight + kLabelHeight + kGap);
    sheet.rgb.assign(static_cast<size_t>(sheet.width) * sheet.height * 3, kBackground);
    for (int i = 0; i < count; ++i) {
        const SheetCell& cell = cells[static_cast<size_t>(i)];
        const int x = kGap + (i % kColumns) * (kThumbWidth + kGap);
        const int y = kGap + (i / kColumns) * (kThumbHeight + kLabelHeight + kGap);
        drawThumb(sheet, x, y, cell.rgb);
        char label[64];
        // Hundredths are cut, not rounded: 83456 ms reads 1:23.45.
        std::snprintf(label, sizeof label, "SCENE %d  FRAME %d  %u:%02u.%02u", cell.scene,
                      cell.frame, cell.timeMs / 60000, cell.timeMs / 1000 % 60,
                      cell.timeMs % 1000 / 10);
        drawText(sheet, x, y + kThumbHeight + (kLabelHeight - kGlyphHeight * kGlyphScale) / 2,
                 label, kGlyphScale, kInk);
    }
}
