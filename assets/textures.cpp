#include "assets/textures.h"

#include <GL/glu.h>

#include "assets/jpeg.h"

GLuint textureIds[kTextureSlotCount];

constexpr int kPictureCount = kTextureSlotCount - 1;  // the last slot never gets a picture

static const char* const kSlotFiles[kPictureCount] = {
    "data/tex1.jpg",   "data/tex2.jpg",  "data/tex3.jpg",      "data/tex4.jpg",
    "data/tex5.jpg",   "data/mask.jpg",  "data/tex6.jpg",      "data/ballmap3.jpg",
    "data/cloud2.jpg", "data/tex7.jpg",  "data/blast2.jpg",    "data/man.jpg",
    "data/man2.jpg",   "data/man3.jpg",  "data/mask2.jpg",     "data/trez.jpg",
    "data/trezbk.jpg", "data/mask3.jpg", "data/texture00.jpg",
};

// Slots in the order their pictures are decoded; the first bad one in this order is reported.
static const int kDecodeOrder[kPictureCount] = {5,  0,  1,  2,  3,  4,  6,  7,  8, 9,
                                                10, 11, 12, 13, 14, 15, 16, 17, 18};

// Decoding stays on this thread: nineteen 256 x 256 pictures take about 4 ms here, against 8 ms
// for building their mip-maps, which has to happen on the GL thread anyway.
bool loadTextures(std::string& error) {
    static Image images[kPictureCount];  // by slot
    for (int slot : kDecodeOrder) {
        if (!loadJpeg(kSlotFiles[slot], images[slot], error)) return false;
    }
    glGenTextures(kTextureSlotCount, textureIds);
    for (int slot = 0; slot < kPictureCount; ++slot) {
        Image& image = images[slot];
        glBindTexture(GL_TEXTURE_2D, textureIds[slot]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        // Rows are padded to 4 bytes, which is GL's default unpack alignment.
        const GLint result = gluBuild2DMipmaps(GL_TEXTURE_2D, 3, image.width, image.height, GL_RGB,
                                               GL_UNSIGNED_BYTE, image.pixels.data());
        if (result != 0) {
            error = std::string(kSlotFiles[slot]) + ": cannot build mip-maps: " +
                    reinterpret_cast<const char*>(gluErrorString(static_cast<GLenum>(result)));
            return false;
        }
        std::vector<uint8_t>().swap(image.pixels);  // GL holds its own copy now
    }
    return true;
}
