// One PNG of every picture with its name and format, for the README.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/demo_assets/kit.h"
#include "tools/sheet_image.h"

namespace {

constexpr int kColumns = 5;
constexpr int kThumb = 144;
constexpr int kCellWidth = 164;
constexpr int kCellHeight = kThumb + 44;
constexpr int kMargin = 12;
constexpr int kHeader = 36;

// Box-filtered down to fit kThumb x kThumb, keeping the aspect.
void drawThumbnail(SheetImage& sheet, int left, int top, const Picture& picture) {
    // The smaller ratio decides, so neither side passes kThumb. A 256 x 128 picture gives
    // min(0.5625, 1.125), hence 144 x 72, centred 36 pixels down. Pictures smaller than kThumb are
    // enlarged.
    const double fit = std::min(double(kThumb) / picture.width, double(kThumb) / picture.height);
    const int w = std::max(1, int(picture.width * fit));
    const int h = std::max(1, int(picture.height * fit));
    const int x0 = left + (kThumb - w) / 2;
    const int y0 = top + (kThumb - h) / 2;
    for (int y = 0; y < h; ++y) {
        const int sy0 = y * picture.height / h;
        // At least one source row is taken even when enlarging: for 72 rows drawn as 144, y = 0
        // would otherwise cover rows 0 to 0, and n below would be 0.
        const int sy1 = std::max(sy0 + 1, (y + 1) * picture.height / h);
        for (int x = 0; x < w; ++x) {
            const int sx0 = x * picture.width / w;
            const int sx1 = std::max(sx0 + 1, (x + 1) * picture.width / w);
            int sum[3] = {0, 0, 0};
            for (int sy = sy0; sy < sy1; ++sy) {
                for (int sx = sx0; sx < sx1; ++sx) {
                    const size_t i = (size_t(sy) * picture.width + sx) * picture.channels;
                    for (int k = 0; k < 3; ++k) {
                        // A grey picture has one byte per pixel, so that byte is added to all
                        // three sums.
                        sum[k] += picture.pixels[i + (picture.channels == 3 ? k : 0)];
                    }
                }
            }
            const int n = (sy1 - sy0) * (sx1 - sx0);
            const uint8_t colour[3] = {uint8_t(sum[0] / n), uint8_t(sum[1] / n),
                                       uint8_t(sum[2] / n)};
            putPixel(sheet, x0 + x, y0 + y, colour);
        }
    }
}

}  // namespace

bool writeContactSheet(const char* path, const std::vector<Picture>& pictures, std::string& error) {
    // Rounded up so that a part-filled last row gets its space: 19 pictures give (19 + 4) / 5 = 4
    // rows.
    const int rows = (int(pictures.size()) + kColumns - 1) / kColumns;
    SheetImage sheet{
        kColumns * kCellWidth + 2 * kMargin, kHeader + rows * kCellHeight + kMargin, {}};
    // Sizes the buffer as well as painting the dark background, so it has to come before any
    // drawing.
    sheet.rgb.assign(size_t(sheet.width) * sheet.height * 3, 24);
    const uint8_t white[3] = {235, 235, 235};
    const uint8_t dim[3] = {140, 150, 160};
    const uint8_t frame[3] = {60, 60, 70};
    drawText(sheet, kMargin, 12, "DEMO-ASSETS: THE NINETEEN PICTURES", 2, white);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Picture& picture = pictures[i];
        const int left = kMargin + int(i % kColumns) * kCellWidth + (kCellWidth - kThumb) / 2;
        const int top = kHeader + int(i / kColumns) * kCellHeight;
        // Runs from -1 to kThumb so the four sides meet at the corners, one pixel outside the area
        // the thumbnail may fill.
        for (int k = -1; k <= kThumb; ++k) {
            putPixel(sheet, left + k, top - 1, frame);
            putPixel(sheet, left + k, top + kThumb, frame);
            putPixel(sheet, left - 1, top + k, frame);
            putPixel(sheet, left + kThumb, top + k, frame);
        }
        drawThumbnail(sheet, left, top, picture);
        const int centre = left + kThumb / 2;
        drawText(sheet, centre - textWidth(picture.name, 2) / 2, top + kThumb + 6, picture.name, 2,
                 white);
        const std::string format = std::to_string(picture.width) + "X" +
                                   std::to_string(picture.height) +
                                   (picture.channels == 1 ? " GREY" : " RGB");
        drawText(sheet, centre - textWidth(format, 1) / 2, top + kThumb + 26, format, 1, dim);
    }

    // The temporary sits beside the destination, which keeps the rename within one folder; path
    // itself is untouched until the PNG is complete.
    const std::string temporary = std::string(path) + ".tmp";
    if (!writePng(temporary.c_str(), sheet.rgb.data(), sheet.width, sheet.height, false, error)) {
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path) != 0) {
        // The message is built before the temporary is removed, because std::remove may change
        // errno.
        error = std::string(path) + ": cannot rename " + temporary +
                " into place: " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
