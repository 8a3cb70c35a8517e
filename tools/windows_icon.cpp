// demo-windows-icon: the Windows programs' icon file, of the squares `demo-capture --icons` drew
// from the show: ICONS_DIR/48x48.png ... 256x256.png, plus 16 and 32 pixels averaged from the 256
// one, each stored as a PNG (as Windows Vista and later read them).
//   demo-windows-icon ICONS_DIR FILE.ico
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/capture/icon.h"

// Each must divide kLargest, as averaged works in whole blocks: 16 pixels a side for 16, 8 for 32.
constexpr int kSmallSides[] = {16, 32};  // the sizes a list view and a title bar ask for
constexpr int kLargest = 256;

// rgba holds side * side pixels of four bytes, row after row without padding.
struct Square {
    int side;
    std::vector<uint8_t> rgba;
};

// Reads in two steps: the header first, so a wrong size is refused before any pixels are decoded,
// then the pixels. On failure error is set and square may already be partly filled.
static bool readSquare(const std::string& path, int side, Square& square, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = path + ": " + image.message;
        return false;
    }
    if (image.width != static_cast<png_uint_32>(side) ||
        image.height != static_cast<png_uint_32>(side)) {
        // The begin call succeeded and the finish call will not be reached, so the reader's
        // resources are released here.
        png_image_free(&image);
        error = path + ": " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                ", not " + std::to_string(side) + "x" + std::to_string(side);
        return false;
    }
    // Set before PNG_IMAGE_SIZE, which works from the format: 48x48 at four bytes a pixel is 9216
    // bytes.
    image.format = PNG_FORMAT_RGBA;  // opaque: alpha 255 everywhere
    square.side = side;
    square.rgba.assign(PNG_IMAGE_SIZE(image), 0);
    // A stride of 0 means tightly packed rows. This call cleans up after itself whether or not it
    // succeeds, so no png_image_free follows.
    if (!png_image_finish_read(&image, nullptr, square.rgba.data(), 0, nullptr)) {
        error = path + ": " + image.message;
        return false;
    }
    return true;
}

// Each pixel the mean of its block of the larger square, whose side side divides.
static Square averaged(const Square& large, int side) {
    const int k = large.side / side;
    Square small{side, std::vector<uint8_t>(static_cast<size_t>(side * side * 4))};
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < k; ++dy) {
                    for (int dx = 0; dx < k; ++dx) {
                        // With side 32, k is 8, so the small pixel x = 1, y = 0 starts its block
                        // at large pixel 8, byte 32.
                        sum += large.rgba[static_cast<size_t>(
                            ((y * k + dy) * large.side + x * k + dx) * 4 + c)];
                    }
                }
                // Adding half the divisor rounds to nearest: for k = 8, a sum of 100 gives 132 /
                // 64 = 2, where plain division would give 1.
                small.rgba[static_cast<size_t>((y * side + x) * 4 + c)] =
                    static_cast<uint8_t>((sum + k * k / 2) / (k * k));
            }
        }
    }
    return small;
}

// Encodes twice: with no buffer the library only reports the size needed, then the second call
// fills a buffer of that size.
static bool encodePng(const Square& square, std::vector<uint8_t>& png, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = image.height = static_cast<png_uint_32>(square.side);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, square.rgba.data(), 0, nullptr)) {
        error = std::string("PNG: ") + image.message;
        return false;
    }
    png.assign(size, 0);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, square.rgba.data(), 0, nullptr)) {
        error = std::string("PNG: ") + image.message;
        return false;
    }
    // size now holds the bytes really written. Trimming matters because iconFile takes the entry's
    // length and the next offset from png.size().
    png.resize(size);
    return true;
}

// Low byte first, as the ICO format wants; bits above 16 are dropped.
static void put16(std::vector<uint8_t>& out, unsigned value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// Low half first: 70000 is 0x11170 and goes out as 70 11 01 00.
static void put32(std::vector<uint8_t>& out, size_t value) {
    put16(out, static_cast<unsigned>(value & 0xffff));
    put16(out, static_cast<unsigned>(value >> 16));
}

// The ICO file: a 6-byte header, a 16-byte entry per image, then the images.
static std::vector<uint8_t> iconFile(const std::vector<std::vector<uint8_t>>& pngs,
                                     const std::vector<int>& sides) {
    std::vector<uint8_t> out;
    put16(out, 0);
    put16(out, 1);  // an icon, not a cursor
    put16(out, static_cast<unsigned>(pngs.size()));
    // Offsets count from the start of the file, so the first image follows the header and all
    // entries: with two images, at byte 38.
    size_t offset = 6 + 16 * pngs.size();
    for (size_t i = 0; i < pngs.size(); ++i) {
        out.push_back(static_cast<uint8_t>(sides[i] % 256));  // 0 stands for 256
        out.push_back(static_cast<uint8_t>(sides[i] % 256));
        out.push_back(0);  // no palette
        out.push_back(0);
        put16(out, 1);   // planes
        put16(out, 32);  // bits a pixel
        put32(out, pngs[i].size());
        put32(out, offset);
        // If the first of two images is 500 bytes long, the second starts at 538. This holds only
        // while the images are appended in the same order as their entries.
        offset += pngs[i].size();
    }
    for (const auto& png : pngs) out.insert(out.end(), png.begin(), png.end());
    return out;
}

// Everything is read, averaged and encoded before the output is opened, so a bad input leaves an
// existing icon file untouched. Returns 2 for wrong usage and 1 for a failure.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: demo-windows-icon ICONS_DIR FILE.ico\n", stderr);
        return 2;
    }
    const std::string dir = argv[1];
    std::vector<Square> squares;
    std::string error;
    for (int side : kIconSizes) {
        Square square;
        const std::string name = std::to_string(side) + "x" + std::to_string(side) + ".png";
        if (!readSquare(dir + "/" + name, side, square, error)) {
            std::fprintf(stderr, "demo-windows-icon: %s\n", error.c_str());
            return 1;
        }
        squares.push_back(square);
    }
    std::vector<Square> all;
    // squares.back() is the largest square because squares follows the order of kIconSizes, whose
    // last entry the assertion below checks.
    for (int side : kSmallSides) all.push_back(averaged(squares.back(), side));
    all.insert(all.end(), squares.begin(), squares.end());
    static_assert(kIconSizes[sizeof kIconSizes / sizeof kIconSizes[0] - 1] == kLargest,
                  "the small squares are averaged from the largest");
    std::vector<std::vector<uint8_t>> pngs;
    std::vector<int> sides;
    for (const Square& square : all) {
        std::vector<uint8_t> png;
        if (!encodePng(square, png, error)) {
            std::fprintf(stderr, "demo-windows-icon: %s\n", error.c_str());
            return 1;
        }
        pngs.push_back(png);
        // Pushed together with its PNG, since iconFile pairs the two lists by index.
        sides.push_back(square.side);
    }
    const std::vector<uint8_t> bytes = iconFile(pngs, sides);
    std::FILE* file = std::fopen(argv[2], "wb");
    const bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes before the test of written, so the file is closed even after a short write. Its
    // result counts too, because buffered bytes may only fail to reach the disk at that point.
    if (!file || std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "demo-windows-icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
