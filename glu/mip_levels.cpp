#include "glu/mip_levels.h"

#include <algorithm>
#include <cstring>

static size_t rowBytes(int width) {
    return (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
}

int nearestPowerOfTwo(int n) {
    int below = 1;
    while (below * 2 <= n) below *= 2;
    const int above = below * 2;
    return (n - below < above - n) ? below : (below == n ? n : above);
}

// The input texels one output texel covers along one side, each with the part of it inside.
struct Cover {
    int first;                 // index of the first input texel
    std::vector<float> parts;  // one per input texel from first on
};

static std::vector<Cover> coversAlong(int length, int outLength) {
    const float step = static_cast<float>(length) / outLength;
    std::vector<Cover> covers(static_cast<size_t>(outLength));
    for (int o = 0; o < outLength; ++o) {
        const float from = o * step, to = (o + 1) * step;
        Cover& cover = covers[static_cast<size_t>(o)];
        cover.first = static_cast<int>(from);
        for (int i = cover.first; i < length && i < to; ++i)
            cover.parts.push_back(std::min(to, i + 1.0f) - std::max(from, static_cast<float>(i)));
    }
    return covers;
}

// Each output texel is the mean of the input area it covers, every input texel weighted by the
// part of it inside that area, and the sum cut down to an integer. The sums run in GLU's order
// (rows, then texels along them), each term the texel times its part across times its part
// down, so that every rounding falls as GLU's does.
static void scaleArea(int width, int height, const uint8_t* in, int outWidth, int outHeight,
                      uint8_t* out) {
    const float area =
        static_cast<float>(width) / outWidth * (static_cast<float>(height) / outHeight);
    const std::vector<Cover> across = coversAlong(width, outWidth);
    const std::vector<Cover> down = coversAlong(height, outHeight);
    const size_t inRow = rowBytes(width), outRow = rowBytes(outWidth);
    for (int oy = 0; oy < outHeight; ++oy) {
        const Cover& rows = down[static_cast<size_t>(oy)];
        for (int ox = 0; ox < outWidth; ++ox) {
            const Cover& columns = across[static_cast<size_t>(ox)];
            float sum[3] = {0.0f, 0.0f, 0.0f};
            for (size_t j = 0; j < rows.parts.size(); ++j) {
                const float wy = rows.parts[j];
                const uint8_t* p =
                    in + (rows.first + j) * inRow + 3 * static_cast<size_t>(columns.first);
                for (size_t i = 0; i < columns.parts.size(); ++i, p += 3) {
                    const float wx = columns.parts[i];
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
    out.width = std::max(width / 2, 1);
    out.height = std::max(height / 2, 1);
    out.rgb.resize(rowBytes(out.width) * out.height);
    const size_t inRow = rowBytes(width), outRow = rowBytes(out.width);
    if (width > 1 && height > 1) {
        for (int y = 0; y < out.height; ++y) {
            const uint8_t* top = in + 2 * static_cast<size_t>(y) * inRow;
            const uint8_t* bottom = top + inRow;
            uint8_t* row = out.rgb.data() + static_cast<size_t>(y) * outRow;
            for (int x = 0; x < out.width * 3; x += 3) {
                for (int c = 0; c < 3; ++c) {
                    const int a = 2 * x + c;
                    row[x + c] = static_cast<uint8_t>(
                        (top[a] + top[a + 3] + bottom[a] + bottom[a + 3] + 2) / 4);
                }
            }
        }
        return;
    }
    // One row or one column: neighbours along the long side.
    const size_t step = height == 1 ? 3 : inRow;
    const size_t outStep = height == 1 ? 3 : outRow;
    const int count = std::max(out.width, out.height);
    for (int i = 0; i < count; ++i) {
        const uint8_t* first = in + 2 * static_cast<size_t>(i) * step;
        uint8_t* texel = out.rgb.data() + static_cast<size_t>(i) * outStep;
        for (int c = 0; c < 3; ++c)
            texel[c] = static_cast<uint8_t>((first[c] + first[step + c]) / 2);
    }
}

// Each level the halving of the one before, down to 1 x 1.
static void addHalvings(std::vector<MipLevel>& levels) {
    while (levels.back().width > 1 || levels.back().height > 1) {
        MipLevel next;
        halve(levels.back().width, levels.back().height, levels.back().rgb.data(), next);
        levels.push_back(std::move(next));
    }
}

std::vector<MipLevel> buildMipLevels(int width, int height, const uint8_t* pixels, int maxSize) {
    int w = nearestPowerOfTwo(width), h = nearestPowerOfTwo(height);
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
        std::memcpy(base.rgb.data(), pixels, base.rgb.size());
    } else {
        scaleArea(width, height, pixels, w, h, base.rgb.data());
    }
    addHalvings(levels);
    return levels;
}

std::vector<MipLevel> halvedLevels(int width, int height, const uint8_t* pixels) {
    std::vector<MipLevel> levels;
    if (width <= 1 && height <= 1) return levels;
    MipLevel first;
    halve(width, height, pixels, first);
    levels.push_back(std::move(first));
    addHalvings(levels);
    return levels;
}
