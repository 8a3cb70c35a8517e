// assets/jpeg.h: JPEG pictures decoded to R, G, B rows padded to 4 bytes, top row first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Image {
    int32_t width;
    int32_t height;
    std::vector<uint8_t> pixels;  // height rows of imageRowLength(width) bytes
};

constexpr int imageRowLength(int width) {
    return (width * 3 + 3) / 4 * 4;
}

// error names the file and gives the decoder's reason.
bool loadJpeg(const char* path, Image& image, std::string& error);
bool decodeJpeg(const uint8_t* bytes, size_t size, const char* path, Image& image,
                std::string& error);
// The pixel bytes decodeJpeg would allocate for this file; 0 when it would refuse the header.
size_t jpegPixelBytes(const uint8_t* bytes, size_t size);
