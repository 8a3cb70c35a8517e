#include "tools/capture/contact_sheet.h"

#include <cstdio>
#include <cstring>

#include "tools/capture/show_run.h"

constexpr int kColumns = 4;
constexpr int kThumbWidth = kFrameWidth / 2;
constexpr int kThumbHeight = kFrameHeight / 2;
constexpr int kGap = 8;
constexpr int kLabelHeight = 24;
constexpr int kGlyphScale = 2;
constexpr uint8_t kBackground = 32;
constexpr uint8_t kInk = 230;

// 5 x 7 glyphs, one byte a row, bit 4 the leftmost pixel; only what the labels use.
static const struct {
    char c;
    uint8_t rows[7];
} kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1E, 0x01, 0x01, 0x0E, 0x01, 0x01, 0x1E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
};

static void drawText(SheetImage& sheet, int x, int y, const char* text) {
    for (; *text; ++text, x += 6 * kGlyphScale) {
        const uint8_t* rows = nullptr;
        for (const auto& glyph : kGlyphs) {
            if (glyph.c == *text) rows = glyph.rows;
        }
        if (!rows) continue;  // a space, or a letter no label uses
        for (int gy = 0; gy < 7 * kGlyphScale; ++gy) {
            for (int gx = 0; gx < 5 * kGlyphScale; ++gx) {
                if (!(rows[gy / kGlyphScale] & (0x10 >> (gx / kGlyphScale)))) continue;
                const int px = x + gx, py = y + gy;
                if (px < 0 || py < 0 || px >= sheet.width || py >= sheet.height) continue;
                std::memset(&sheet.rgb[(static_cast<size_t>(py) * sheet.width + px) * 3], kInk, 3);
            }
        }
    }
}

// A 2 x 2 box filter; the source is bottom row first.
static void drawThumb(SheetImage& sheet, int x, int y, const uint8_t* frame) {
    constexpr int kRow = kFrameWidth * 3;
    for (int ty = 0; ty < kThumbHeight; ++ty) {
        const uint8_t* upper = frame + static_cast<size_t>(kFrameHeight - 1 - 2 * ty) * kRow;
        const uint8_t* lower = upper - kRow;
        uint8_t* out = &sheet.rgb[(static_cast<size_t>(y + ty) * sheet.width + x) * 3];
        for (int tx = 0; tx < kThumbWidth; ++tx) {
            for (int c = 0; c < 3; ++c) {
                const int i = tx * 6 + c;
                out[tx * 3 + c] = static_cast<uint8_t>(
                    (upper[i] + upper[i + 3] + lower[i] + lower[i + 3] + 2) / 4);
            }
        }
    }
}

void composeContactSheet(const std::vector<SheetCell>& cells, SheetImage& sheet) {
    const int count = static_cast<int>(cells.size());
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
        std::snprintf(label, sizeof label, "SCENE %d  FRAME %d  %u:%02u.%02u", cell.scene,
                      cell.frame, cell.timeMs / 60000, cell.timeMs / 1000 % 60,
                      cell.timeMs % 1000 / 10);
        drawText(sheet, x, y + kThumbHeight + (kLabelHeight - 7 * kGlyphScale) / 2, label);
    }
}
