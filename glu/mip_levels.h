// glu/mip_levels.h: the mip-map levels gluBuild2DMipmaps makes of an RGB picture, byte for
// byte, without GL: sides that are not powers of two scaled by GLU's area means, then GLU's
// 2 x 2 box filter down to 1 x 1. Plain functions, any thread.
#pragma once

#include <cstdint>
#include <vector>

struct MipLevel {
    int width, height;
    std::vector<uint8_t> rgb;  // rows padded to 4 bytes
};

int nearestPowerOfTwo(int n);  // ties go up: 3 -> 4, 6 -> 8, 5 -> 4
// Level 0 at the nearest power-of-two sides (halved while over maxSize), then each level the
// 2 x 2 mean of the one before, down to 1 x 1. pixels: rows padded to 4 bytes.
std::vector<MipLevel> buildMipLevels(int width, int height, const uint8_t* pixels, int maxSize);
// The levels below a picture whose sides are powers of two: level 1 first, down to 1 x 1.
std::vector<MipLevel> halvedLevels(int width, int height, const uint8_t* pixels);
