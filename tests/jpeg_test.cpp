// The JPEG loader: row layout, channel order, row order, and the rejection of damaged pictures.
#include "assets/jpeg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "jpeg_fixture.h"
#include "scratch_dir.h"

// Even at quality 100 the encoder's YCbCr rounding moves a sample by a step or two.
static bool near(int got, int expected) {
    return std::abs(got - expected) <= 2;
}

// The fixed file name is passed only to label errors. The damaged-picture test relies on it, since
// it expects each message to start with exactly this name, a colon and a space.
static bool decode(const std::vector<uint8_t>& file, Image& image, std::string& error) {
    return decodeJpeg(file.data(), file.size(), "data/tex1.jpg", image, error);
}

// Checks every pixel of every row at its padded offset; reports the first that differs.
static void expectSolid(const Image& image, int r, int g, int b, const char* what) {
    const int rowLength = imageRowLength(image.width);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Rows start at multiples of the padded length, not of 3 * width: at width 5 a row
            // takes 16 bytes, so pixel 2 of row 1 starts at 16 + 6 = 22. The index is unchecked,
            // so the pixel buffer must already hold height full rows.
            const uint8_t* p = &image.pixels[static_cast<size_t>(y * rowLength + 3 * x)];
            if (!near(p[0], r) || !near(p[1], g) || !near(p[2], b)) {
                ADD_FAILURE() << what << ": pixel " << x << ", " << y << " is " << int{p[0]} << ", "
                              << int{p[1]} << ", " << int{p[2]} << ", expected " << r << ", " << g
                              << ", " << b;
                // Stopping here keeps one wrong colour from producing a failure for every pixel.
                return;
            }
        }
    }
}

TEST(Jpeg, RowsArePaddedToFourBytesAndRedComesFirst) {
    const struct {
        int width;
        // Three bytes a pixel, rounded up to a multiple of 4. The widths cover each possible
        // padding: 5 needs 15 bytes and gets 1 more, 6 gets 2, 7 gets 3, and 256 fills its 768
        // bytes exactly.
        int rowLength;
    } cases[] = {{1, 4}, {5, 16}, {6, 20}, {7, 24}, {256, 768}};
    for (const auto& c : cases) {
        const int height = 11;  // not a whole number of 8-row blocks
        const std::string what = "width " + std::to_string(c.width);
        EXPECT_EQ(imageRowLength(c.width), c.rowLength) << what;
        Image image;
        std::string error;
        ASSERT_TRUE(decode(solidJpeg(c.width, height, 255, 0, 0), image, error)) << error;
        EXPECT_EQ(image.width, c.width) << what;
        EXPECT_EQ(image.height, height) << what;
        // This has to be an assertion that ends the test, because expectSolid indexes the buffer
        // by width and height and would read past a short one.
        ASSERT_EQ(image.pixels.size(), static_cast<size_t>(c.rowLength * height)) << what;
        expectSolid(image, 255, 0, 0, what.c_str());
    }
}

TEST(Jpeg, GreyscaleArrivesAsThreeEqualBytes) {
    const int width = 7, height = 5;
    std::vector<uint8_t> grey;
    for (int y = 0; y < height; ++y) {
        // The ramp climbs by different amounts across and down, so swapped or shifted pixels show
        // up. Its largest value is 30 * 6 + 10 * 4 = 220, which still fits a byte.
        for (int x = 0; x < width; ++x) grey.push_back(static_cast<uint8_t>(30 * x + 10 * y));
    }
    Image image;
    std::string error;
    ASSERT_TRUE(decode(encodeJpeg(width, height, grey, TJPF_GRAY, TJSAMP_GRAY), image, error))
        << error;
    ASSERT_EQ(image.pixels.size(), static_cast<size_t>(imageRowLength(width) * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* p =
                &image.pixels[static_cast<size_t>(y * imageRowLength(width) + 3 * x)];
            // The three channels must match exactly, while only their common value gets the
            // encoder's tolerance. The source is packed at 7 bytes a row, hence y * width + x,
            // whereas the decoded rows are 24 bytes apart.
            EXPECT_TRUE(p[0] == p[1] && p[1] == p[2] && near(p[0], grey[y * width + x]))
                << "pixel " << x << ", " << y << " is " << int{p[0]} << ", " << int{p[1]} << ", "
                << int{p[2]} << ", expected three times " << int{grey[y * width + x]};
        }
    }
}

TEST(Jpeg, TopRowComesFirst) {
    // Red above, blue below, split on a block edge so neither bleeds into the other.
    const int width = 5, height = 16;
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (y < 8) {
                pixels.insert(pixels.end(), {255, 0, 0});
            } else {
                pixels.insert(pixels.end(), {0, 0, 255});
            }
        }
    }
    Image image;
    std::string error;
    ASSERT_TRUE(decode(encodeJpeg(width, height, pixels), image, error)) << error;
    Image top = image, bottom = image;
    // Eight padded rows of 16 bytes, 128 in all.
    const size_t half = static_cast<size_t>(imageRowLength(width) * 8);
    // expectSolid takes its row count from the height, so each copy's height must shrink along
    // with its pixels.
    top.height = bottom.height = 8;
    top.pixels.resize(half);
    // Dropping the first 128 bytes turns row 8 into row 0 of the lower half.
    bottom.pixels.erase(bottom.pixels.begin(), bottom.pixels.begin() + half);
    expectSolid(top, 255, 0, 0, "top half");
    expectSolid(bottom, 0, 0, 255, "bottom half");
}

// Rewrites the size in the frame header (the SOF0 segment) of a baseline file.
static std::vector<uint8_t> withClaimedSize(std::vector<uint8_t> file, int width, int height) {
    // The bound keeps i + 8, the last byte written, inside the file.
    for (size_t i = 0; i + 9 < file.size(); ++i) {
        if (file[i] == 0xFF && file[i + 1] == 0xC0) {
            // After the two marker bytes come a two-byte length and one byte of sample precision,
            // then height before width, high byte first: 60000 is stored as 0xEA, 0x60. Values
            // above 65535 would lose their upper bits.
            file[i + 5] = static_cast<uint8_t>(height >> 8);
            file[i + 6] = static_cast<uint8_t>(height);
            file[i + 7] = static_cast<uint8_t>(width >> 8);
            file[i + 8] = static_cast<uint8_t>(width);
            return file;
        }
    }
    ADD_FAILURE() << "no frame header";
    return file;
}

TEST(Jpeg, DamagedPicturesAreRejectedWithTheDecodersReason) {
    std::vector<uint8_t> noise;
    for (int i = 0; i < 64; ++i) noise.push_back(static_cast<uint8_t>(i * 37));
    const std::vector<uint8_t> whole = solidJpeg(64, 64, 10, 200, 30);
    const std::vector<uint8_t> busyFile = busyJpeg(64, 64);
    std::vector<uint8_t> truncated(busyFile.begin(), busyFile.begin() + busyFile.size() * 2 / 3);
    std::vector<uint8_t> cmyk(40 * 40 * 4, 128);
    // Each 8 x 8 block costs at least a bit: a file of S bytes holds at most 8 S blocks. One
    // row of 8 S blocks passes the check (and fails in the decoder); one block more does not.
    const int most = 64 * static_cast<int>(whole.size());
    ASSERT_LT(most + 8, 65536) << "the frame header has 16 bits for the width";
    // Kept in a named string declared before the table, because the last case stores only a
    // pointer to its characters.
    const std::string holdsMost = "claims " + std::to_string(most + 8) + " x 8 pixels, more " +
                                  "than its " + std::to_string(whole.size()) + " bytes can hold";
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        // A fragment to look for anywhere in the message, not the whole text.
        const char* reason;
    } cases[] = {
        {"empty", {}, "Invalid argument"},
        {"not a JPEG", noise, "Not a JPEG file"},
        {"truncated", truncated, "Premature end of JPEG file"},
        {"CMYK", encodeJpeg(40, 40, cmyk, TJPF_CMYK, TJSAMP_444), "4 channels (YCCK)"},
        {"60000 x 60000", withClaimedSize(whole, 60000, 60000), "claims 60000 x 60000 pixels"},
        {"too wide", withClaimedSize(whole, 65500, 1100), "claims 65500 x 1100 pixels"},
        {"8192 x 8192 in a small file", withClaimedSize(whole, 8192, 8192), "bytes can hold"},
        {"as many blocks as bits", withClaimedSize(whole, most, 8), "premature end of data"},
        {"a block more than bits", withClaimedSize(whole, most + 8, 8), holdsMost.c_str()},
    };
    for (const auto& c : cases) {
        // Starts as a plausible 3 x 3 picture, three rows of 12 bytes, so the final check proves
        // that a failed decode clears what the caller passed in.
        Image image{3, 3, std::vector<uint8_t>(36)};
        std::string error;
        EXPECT_FALSE(decode(c.file, image, error)) << c.name;
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(error.rfind("data/tex1.jpg: ", 0), 0u) << c.name << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_TRUE(image.width == 0 && image.height == 0 && image.pixels.empty()) << c.name;
    }
}

TEST(Jpeg, LoadsFromDiskOrNamesTheMissingFile) {
    ScratchDir dir;
    dir.write("data/mask.jpg", solidJpeg(6, 3, 0, 255, 0));
    const std::string path = (dir.path / "data/mask.jpg").string();
    Image image;
    std::string error;
    ASSERT_TRUE(loadJpeg(path.c_str(), image, error)) << error;
    EXPECT_EQ(image.width, 6);
    expectSolid(image, 0, 255, 0, "from disk");

    const std::string missing = (dir.path / "data/mask2.jpg").string();
    // The image still holds the green picture from the successful load, so finding it empty
    // afterwards shows that a failed open discards old pixels too. The error string is reused as
    // well, and comparing it whole would expose leftover text.
    EXPECT_FALSE(loadJpeg(missing.c_str(), image, error));
    EXPECT_EQ(error, missing + ": cannot open: No such file or directory");
    EXPECT_TRUE(image.pixels.empty());
}
