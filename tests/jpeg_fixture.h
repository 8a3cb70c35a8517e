// JPEG files made in the test with the TurboJPEG encoder.
#pragma once

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstdint>
#include <vector>

// pixels: height rows of width * tjPixelSize[format] bytes, top row first, unpadded.
inline std::vector<uint8_t> encodeJpeg(int width, int height, const std::vector<uint8_t>& pixels,
                                       int format = TJPF_RGB, int subsampling = TJSAMP_444,
                                       int flags = 0) {
    tjhandle encoder = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int result = tjCompress2(encoder, pixels.data(), width, 0, height, format, &jpeg, &size,
                                   subsampling, 100, flags);
    EXPECT_EQ(result, 0) << tjGetErrorStr2(encoder);
    std::vector<uint8_t> file(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(encoder);
    return file;
}

// A picture of one colour, given as R, G, B.
inline std::vector<uint8_t> solidJpeg(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), {r, g, b});
    return encodeJpeg(width, height, pixels);
}

// A picture busy enough that most of its file is entropy-coded data, so cutting the file short
// cuts into the picture rather than the headers.
inline std::vector<uint8_t> busyJpeg(int width, int height) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height * 3; ++i)
        pixels.push_back(static_cast<uint8_t>(static_cast<uint64_t>(i) * i % 251));
    return encodeJpeg(width, height, pixels);
}
