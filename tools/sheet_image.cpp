/*
 * Draws text into a caller's RGB buffer and saves such buffers as PNG files. drawText gets each
 * character's bit rows from glyphRows, whose table is built from the picture strings on first use,
 * and sets pixels through putPixel, where the clipping is done. writePng takes a bare pixel
 * pointer, so it does not depend on SheetImage or on the drawing calls.
 */
#include "tools/sheet_image.h"

#include <png.h>

#include <cerrno>
#include <cstring>

static const struct {
    char c;
    const char* rows;  // 7 rows of 5 pixels, '#' set
} kGlyphs[] = {
    {'A', ".###.#...##...#######...##...##...#"}, {'B', "####.#...##...#####.#...##...#####."},
    {'C', ".###.#...##....#....#....#...#.###."}, {'D', "####.#...##...##...##...##...#####."},
    {'E', "######....#....####.#....#....#####"}, {'F', "######....#....####.#....#....#...."},
    {'G', ".###.#...##....#.####...##...#.####"}, {'H', "#...##...##...#######...##...##...#"},
    {'I', ".###...#....#....#....#....#...###."}, {'J', "..###...#....#....#....#.#..#..##.."},
    {'K', "#...##..#.#.#..##...#.#..#..#.#...#"}, {'L', "#....#....#....#....#....#....#####"},
    {'M', "#...###.###.#.##.#.##...##...##...#"}, {'N', "#...##...###..##.#.##..###...##...#"},
    {'O', ".###.#...##...##...##...##...#.###."}, {'P', "####.#...##...#####.#....#....#...."},
    {'Q', ".###.#...##...##...##.#.##..#..##.#"}, {'R', "####.#...##...#####.#.#..#..#.#...#"},
    {'S', ".#####....#.....###.....#....#####."}, {'T', "#####..#....#....#....#....#....#.."},
    {'U', "#...##...##...##...##...##...#.###."}, {'V', "#...##...##...##...##...#.#.#...#.."},
    {'W', "#...##...##...##.#.##.#.##.#.#.#.#."}, {'X', "#...##...#.#.#...#...#.#.#...##...#"},
    {'Y', "#...##...#.#.#...#....#....#....#.."}, {'Z', "#####....#...#...#...#...#....#####"},
    {'0', ".###.#...##..###.#.###..##...#.###."}, {'1', "..#...##....#....#....#....#...###."},
    {'2', ".###.#...#....#...#...#...#...#####"}, {'3', "#####...#...#.....#.....##...#.###."},
    {'4', "...#...##..#.#.#..#.#####...#....#."}, {'5', "######....####.....#....##...#.###."},
    {'6', "..##..#...#....####.#...##...#.###."}, {'7', "#####....#...#...#...#....#....#..."},
    {'8', ".###.#...##...#.###.#...##...#.###."}, {'9', ".###.#...##...#.####....#...#..##.."},
    {':', "......##...##........##...##......."}, {'.', "..........................##...##.."},
    {'-', "...............#####..............."},
};

struct GlyphTable {
    uint8_t rows[128][kGlyphHeight];
};

// Packs each picture string into one byte a row. Characters with no entry keep the zeroed rows,
// which is what makes them blank.
static GlyphTable makeGlyphTable() {
    GlyphTable table{};
    for (const auto& glyph : kGlyphs) {
        const size_t length = std::strlen(glyph.rows);
        // The second bound keeps i / kGlyphWidth inside the seven rows, whatever the string's
        // length.
        for (size_t i = 0; i < length && i < kGlyphWidth * kGlyphHeight; ++i) {
            if (glyph.rows[i] == '#') {
                // For 'A', i = 5 is the first pixel of the second row: row 1, bit 4. Its top row
                // .###. becomes bits 3, 2 and 1, or 0x0E.
                table.rows[static_cast<int>(glyph.c)][i / kGlyphWidth] |=
                    static_cast<uint8_t>(1 << (kGlyphWidth - 1 - i % kGlyphWidth));
            }
        }
    }
    return table;
}

const uint8_t* glyphRows(char c) {
    static const GlyphTable table = makeGlyphTable();  // made once, safely on any thread
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // The cast makes bytes above 127 fail the test even where char is signed, so they cannot index
    // below the table. They become a space, which has no glyph.
    const int index = static_cast<unsigned char>(c) < 128 ? c : ' ';
    return table.rows[index];
}

void putPixel(SheetImage& image, int x, int y, const uint8_t* colour) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    // Widening y first keeps the product out of int. In an image 10 wide, x = 2, y = 1 starts at
    // byte 36.
    std::memcpy(&image.rgb[(static_cast<size_t>(y) * image.width + x) * 3], colour, 3);
}

// Only set pixels are written, so the background shows through. A newline is just another blank
// cell.
void drawText(SheetImage& image, int x, int y, const std::string& text, int scale,
              const uint8_t* colour) {
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t* rows = glyphRows(text[i]);
        for (int gy = 0; gy < kGlyphHeight; ++gy) {
            for (int gx = 0; gx < kGlyphWidth; ++gx) {
                if (!(rows[gy] & (1 << (kGlyphWidth - 1 - gx)))) continue;
                for (int sy = 0; sy < scale; ++sy) {
                    for (int sx = 0; sx < scale; ++sx) {
                        // At scale 2 the second character starts 12 pixels right of x.
                        putPixel(image, x + int(i) * (kGlyphWidth + 1) * scale + gx * scale + sx,
                                 y + gy * scale + sy, colour);
                    }
                }
            }
        }
    }
}

int textWidth(const std::string& text, int scale) {
    // The last glyph has no gap after it: three characters at scale 2 cover (18 - 1) * 2 = 34
    // pixels.
    return text.empty() ? 0 : (int(text.size()) * (kGlyphWidth + 1) - 1) * scale;
}

bool writePng(const char* path, const uint8_t* rgb, int width, int height, bool bottomUp,
              std::string& error) {
    png_image image;
    // Cleared so that an older failure's errno is not reported as the reason for this one.
    errno = 0;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // rgb still points at the start of the buffer when the stride is negative.
    const png_int_32 stride = bottomUp ? -width * 3 : width * 3;  // negative: bottom row first
    if (!png_image_write_to_file(&image, path, 0, rgb, stride, nullptr)) {
        error = std::string(path) + ": " + image.message;
        if (errno != 0) error += std::string(" (") + std::strerror(errno) + ")";
        png_image_free(&image);
        return false;
    }
    return true;
}
