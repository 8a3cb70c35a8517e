/*
 * Builds mip-map chains of 3-byte texels on the CPU, without calling GL. buildMipLevels picks
 * power-of-two sides, copies or area-scales the picture into level 0, and halves from there;
 * halvedLevels leaves the picture itself out and returns only the levels below it. Both finish in
 * addHalvings, which makes each level from the last. Input and output rows alike are padded to a
 * multiple of 4 bytes.
 */
#include "assets/mip_levels.h"

#include <algorithm>
#include <cstring>

static size_t rowBytes(int width) {
    // Width 5 has 15 bytes of texels and takes 16; width 4 has 12 and needs no padding.
    return (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
}

// A tie goes up: 5 gives 4, but 6, as far from 4 as from 8, gives 8, and 3 gives 4.
int nearestPowerOfTwo(int n) {
    int below = 1;
    while (below * 2 <= n) below *= 2;
    const int above = below * 2;
    return (n - below < above - n) ? below : (below == n ? n : above);
}

// Each output texel is the mean of the input area it covers, every input texel weighted by the
// part of it inside that area, and the sum cut down to an integer.
static void scaleArea(int width, int height, const uint8_t* in, int outWidth, int outHeight,
                      uint8_t* out) {
    // Steps are input texels per output texel, below 1 when enlarging. From 3 wide to 4 the step
    // is 0.75, so output texel 1 covers 0.75 to 1.5: a quarter of input texel 0 and half of texel
    // 1.
    const float stepX = static_cast<float>(width) / outWidth;
    const float stepY = static_cast<float>(height) / outHeight;
    const float area = stepX * stepY;
    const size_t inRow = rowBytes(width), outRow = rowBytes(outWidth);
    for (int oy = 0; oy < outHeight; ++oy) {
        const float y0 = oy * stepY, y1 = (oy + 1) * stepY;
        for (int ox = 0; ox < outWidth; ++ox) {
            const float x0 = ox * stepX, x1 = (ox + 1) * stepX;
            float sum[3] = {0.0f, 0.0f, 0.0f};
            // The test against height keeps a y1 rounded slightly too high from reaching a row
            // past the picture; the x loop does the same with width.
            for (int y = static_cast<int>(y0); y < height && y < y1; ++y) {
                const float wy = std::min(y1, y + 1.0f) - std::max(y0, static_cast<float>(y));
                for (int x = static_cast<int>(x0); x < width && x < x1; ++x) {
                    const float wx = std::min(x1, x + 1.0f) - std::max(x0, static_cast<float>(x));
                    const uint8_t* p = in + y * inRow + 3 * static_cast<size_t>(x);
                    for (int c = 0; c < 3; ++c) sum[c] += p[c] * wx * wy;
                }
            }
            uint8_t* q = out + oy * outRow + 3 * static_cast<size_t>(ox);
            for (int c = 0; c < 3; ++c) q[c] = static_cast<uint8_t>(sum[c] / area);
        }
    }
}

// The 2 x 2 mean rounded half up, or once one side is 1 the mean of 2 rounded down.
static void halve(int width, int height, const uint8_t* in, MipLevel& out) {
    // A side that has reached 1 stays there while the other shrinks: 4 x 1, 2 x 1, 1 x 1. An odd
    // side rounds down, so 5 gives 2 and the last column or row is not read.
    out.width = std::max(width / 2, 1);
    out.height = std::max(height / 2, 1);
    out.rgb.resize(rowBytes(out.width) * out.height);
    const size_t inRow = rowBytes(width), outRow = rowBytes(out.width);
    const bool both = width > 1 && height > 1;
    // A step is 0 along a side of length 1, so in a strip the sum of both steps is the offset of
    // the one neighbour there is.
    const size_t acrossStep = width > 1 ? 3 : 0;
    const size_t downStep = height > 1 ? inRow : 0;
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const uint8_t* p = in + (height > 1 ? 2 * y : y) * inRow +
                               (width > 1 ? 6 * static_cast<size_t>(x) : 0);
            uint8_t* q = out.rgb.data() + y * outRow + 3 * static_cast<size_t>(x);
            for (int c = 0; c < 3; ++c) {
                if (both) {
                    // Texels 1, 2, 2, 2 give (7 + 2) / 4 = 2; in the strip case below, 1 and 2
                    // give 3 / 2 = 1.
                    q[c] = static_cast<uint8_t>((p[c] + p[acrossStep + c] + p[downStep + c] +
                                                 p[downStep + acrossStep + c] + 2) /
                                                4);
                } else {
                    q[c] = static_cast<uint8_t>((p[c] + p[acrossStep + downStep + c]) / 2);
                }
            }
        }
    }
}

// Each level the halving of the one before, down to 1 x 1.
static void addHalvings(std::vector<MipLevel>& levels) {
    while (levels.back().width > 1 || levels.back().height > 1) {
        // Built outside the vector, because push_back may move the level being read.
        MipLevel next;
        halve(levels.back().width, levels.back().height, levels.back().rgb.data(), next);
        levels.push_back(std::move(next));
    }
}

std::vector<MipLevel> buildMipLevels(int width, int height, const uint8_t* pixels, int maxSize) {
    int w = nearestPowerOfTwo(width), h = nearestPowerOfTwo(height);
    // Both sides halve together, which keeps their ratio until one reaches 1: 2048 x 512 under a
    // limit of 1024 becomes 1024 x 256. The second test ends the loop at 1 x 1 whatever maxSize
    // is.
    while ((w > maxSize || h > maxSize) && (w > 1 || h > 1)) {
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
    std::vector<MipLevel> levels(1);
    MipLevel& base = levels[0];
    base.width = w;
    base.height = h;
    base.rgb.resize(rowBytes(w) * h);
    if (w == width && h == height) {
        // Copies the padding too, so pixels must have rows padded as rowBytes has them.
        std::memcpy(base.rgb.data(), pixels, base.rgb.size());
    } else {
        scaleArea(width, height, pixels, w, h, base.rgb.data());
    }
    // base refers into the vector and may dangle once this call adds levels.
    addHalvings(levels);
    return levels;
}

std::vector<MipLevel> halvedLevels(int width, int height, const uint8_t* pixels) {
    std::vector<MipLevel> levels;
    // A 1 x 1 picture has nothing below it, so the result is empty; 8 x 4 gives 4 x 2, 2 x 1 and 1
    // x 1, with element 0 being mip level 1.
    if (width <= 1 && height <= 1) return levels;
    MipLevel first;
    halve(width, height, pixels, first);
    levels.push_back(std::move(first));
    addHalvings(levels);
    return levels;
}
