// tools/sheet_image.h: what the tools draw and write their pictures with: an RGB image, a 5 x 7
// bitmap font with text drawn in it, and a PNG writer. Any thread; an image is its caller's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// 5 x 7 bitmap glyphs; bit 4 of each row is the leftmost pixel. Letters are upper case only.
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
const uint8_t* glyphRows(char c);  // kGlyphHeight rows; lower case as upper, unknown as blank

struct SheetImage {
    int width, height;
    std::vector<uint8_t> rgb;  // top row first, no padding
};

void putPixel(SheetImage& image, int x, int y, const uint8_t* colour);  // outside: nothing
// Each glyph pixel a scale x scale block, glyphs (kGlyphWidth + 1) * scale apart; clipped.
void drawText(SheetImage& image, int x, int y, const std::string& text, int scale,
              const uint8_t* colour);
int textWidth(const std::string& text, int scale);  // the pixels drawText covers across

// Tightly packed 8-bit RGB rows, bottom row first when bottomUp. error names the file and the
// library's reason.
bool writePng(const char* path, const uint8_t* rgb, int width, int height, bool bottomUp,
              std::string& error);
