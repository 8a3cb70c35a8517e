// gles2/glu_math.h: what GLU computes for the show, without GL: the perspective matrix and the
// mip-map levels gluBuild2DMipmaps makes of an RGB picture. Plain functions, any thread.
#pragma once

#include <cstdint>
#include <vector>

// Column-major, as gluPerspective multiplies it on; false where GLU leaves the matrix alone
// (no depth range, a field of view of 0 or 180 degrees, an aspect of 0).
bool perspectiveMatrix(double fovy, double aspect, double zNear, double zFar, double (&m)[16]);

struct MipLevel {
    int width, height;
    std::vector<uint8_t> rgb;  // rows padded to 4 bytes
};

int nearestPowerOfTwo(int n);  // ties go up: 3 -> 4, 6 -> 8, 5 -> 4
// Level 0 at the nearest power-of-two sides (halved while over maxSize), then each level the
// 2 x 2 mean of the one before, down to 1 x 1. pixels: rows padded to 4 bytes.
std::vector<MipLevel> buildMipLevels(int width, int height, const uint8_t* pixels, int maxSize);
