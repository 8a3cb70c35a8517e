#include "assets/textures.h"

#include <GL/glu.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "assets/data_dir.h"
#include "assets/file_read.h"
#include "assets/jpeg.h"
#include "glu/mip_levels.h"
#include "platform/processors.h"
#include "platform/scaled_upload.h"

GLuint textureIds[kTextureSlotCount];

constexpr int kMaxDecoders = 8;

const int kDecodeOrder[kPictureCount] = {5,  0,  1,  2,  3,  4,  6,  7,  8, 9,
                                         10, 11, 12, 13, 14, 15, 16, 17, 18};

struct Picture {
    std::string path;  // in the kit's folder, which is looked up before the decoders start
    Image image;
    // Made on the decoder threads, so that the main thread only uploads: for sides that are
    // powers of two the levels below the picture, for sides GLU scales every level from 0;
    // empty where GLU builds them itself at upload.
    std::vector<MipLevel> levels;
    bool scaled;  // levels starts with the picture scaled to GLU's sides
    bool decoded;
    std::string error;
};

static bool isPowerOfTwo(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

// GLU packs its first halved level tightly but uploads it as if its rows were padded to 4
// bytes, so where those rows are not a multiple of 4 bytes long (and there is more than one)
// its level 1 comes out skewed, read partly from past its buffer. Such pictures stay with GLU;
// for the others our levels are byte for byte GLU's.
static bool chainMatchesGlu(int width, int height) {
    if (!isPowerOfTwo(width) || !isPowerOfTwo(height) || (width == 1 && height == 1)) return false;
    const int width1 = std::max(width / 2, 1);
    const int height1 = std::max(height / 2, 1);
    return height1 == 1 || width1 * 3 % 4 == 0;
}

// GLU scales a picture along both sides, or along neither; one that keeps one side's length
// takes another road in GLU (whose last row can come out black), which stays GLU's own.
static bool scaleMatchesGlu(int width, int height) {
    return nearestPowerOfTwo(width) != width && nearestPowerOfTwo(height) != height;
}

// Pixel bytes being decoded at once across the decoder threads. A damaged file may claim a
// picture as large as its size allows and fail only once its buffer is filled; several such at
// once would add up to gigabytes. A picture above the budget is decoded alone.
constexpr size_t kDecodeBudgetBytes = size_t{256} << 20;

static struct {
    std::mutex lock;
    std::condition_variable freed;
    size_t inFlight;
} decodeBudget;

static void takeDecodeBudget(size_t bytes) {
    std::unique_lock<std::mutex> hold(decodeBudget.lock);
    decodeBudget.freed.wait(hold, [&] {
        return decodeBudget.inFlight == 0 || decodeBudget.inFlight + bytes <= kDecodeBudgetBytes;
    });
    decodeBudget.inFlight += bytes;
}

static void giveDecodeBudget(size_t bytes) {
    std::lock_guard<std::mutex> hold(decodeBudget.lock);
    decodeBudget.inFlight -= bytes;
    decodeBudget.freed.notify_all();
}

static bool loadPicture(const char* path, Image& image, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, kMaxPictureFileBytes, bytes, error)) return false;
    const size_t pixelBytes = jpegPixelBytes(bytes.data(), bytes.size());
    takeDecodeBudget(pixelBytes);
    const bool ok = decodeJpeg(bytes.data(), bytes.size(), path, image, error);
    giveDecodeBudget(pixelBytes);
    return ok;
}

// Set by a decoder when its picture is done, decoded or not; the main thread uploads each
// picture as soon as it is set, while the decoders go on with the next ones.
static struct {
    std::mutex lock;
    std::condition_variable changed;
    bool done[kPictureCount];
} handover;

// No size limit here: the upload checks the sides against what GL takes.
constexpr int kAnySize = 1 << 30;

static void decodePicture(Picture& p) {
    std::vector<MipLevel>().swap(p.levels);  // from a failed load
    p.scaled = false;
    p.decoded = loadPicture(p.path.c_str(), p.image, p.error);
    if (!p.decoded) return;
    const Image& image = p.image;
    if (chainMatchesGlu(image.width, image.height)) {
        p.levels = halvedLevels(image.width, image.height, image.pixels.data());
    } else if (scaleMatchesGlu(image.width, image.height)) {
        p.levels = buildMipLevels(image.width, image.height, image.pixels.data(), kAnySize);
        p.scaled = true;
    }
}

// Each picture is decoded once, by whoever claims it first: the decoders take them in decode
// order, the main thread the one it is about to upload when no decoder has taken it yet.
static std::atomic<bool> claimed[kPictureCount];

static bool claimPicture(int slot) {
    return !claimed[slot].exchange(true);
}

static void decodeAndHandOver(Picture* pictures, int slot) {
    decodePicture(pictures[slot]);
    std::lock_guard<std::mutex> hold(handover.lock);
    handover.done[slot] = true;
    handover.changed.notify_all();
}

static bool handedOver(int slot) {
    std::lock_guard<std::mutex> hold(handover.lock);
    return handover.done[slot];
}

// Pictures are independent, so a few threads take them in decode order; only the decoding and
// the mip chains run there, never GL. The main thread uploads, and decodes too rather than
// wait, so one processor is left for it.
static void startDecoders(Picture* pictures, std::vector<std::thread>& decoders) {
    std::fill(std::begin(handover.done), std::end(handover.done), false);
    for (std::atomic<bool>& c : claimed) c = false;
    const int threads = std::clamp(usableProcessors() - 1, 1, kMaxDecoders);
    for (int t = 0; t < threads; ++t) {
        decoders.emplace_back([pictures] {
            pthread_setname_np(pthread_self(), "picture decoder");
            for (int slot : kDecodeOrder) {
                if (claimPicture(slot)) decodeAndHandOver(pictures, slot);
            }
        });
    }
}

// The picture of slot: decoded here if no decoder has taken it, and while a decoder finishes
// it, the pictures nobody has taken yet, in the order the uploads want them. A decoder that the
// machine's load holds back then delays only its own picture.
static const Picture& awaitPicture(Picture* pictures, int slot) {
    if (claimPicture(slot)) decodeAndHandOver(pictures, slot);
    for (int other = 0; other < kPictureCount && !handedOver(slot); ++other) {
        if (claimPicture(other)) decodeAndHandOver(pictures, other);
    }
    std::unique_lock<std::mutex> hold(handover.lock);
    handover.changed.wait(hold, [slot] { return handover.done[slot]; });
    return pictures[slot];
}

// The levels as gluBuild2DMipmaps would upload them; rows padded to 4 bytes meet GL's default
// unpack alignment, so the pixel-store state is not touched.
static void uploadMipChain(const Image& image, const std::vector<MipLevel>& below) {
    glTexImage2D(GL_TEXTURE_2D, 0, 3, image.width, image.height, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 image.pixels.data());
    for (size_t i = 0; i < below.size(); ++i) {
        const MipLevel& level = below[i];
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i + 1), 3, level.width, level.height, 0,
                     GL_RGB, GL_UNSIGNED_BYTE, level.rgb.data());
    }
}

// Slot by slot as the decoders finish them. The first bad picture in decode order is the one
// reported: that order is slot 5 first, then the others by slot.
static bool uploadPictures(Picture* pictures, std::string& error) {
    if (!awaitPicture(pictures, kDecodeOrder[0]).decoded) {
        error = pictures[kDecodeOrder[0]].error;
        return false;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    glGenTextures(kTextureSlotCount, textureIds);
    for (int slot = 0; slot < kPictureCount; ++slot) {
        if (!awaitPicture(pictures, slot).decoded) {
            error = pictures[slot].error;
            return false;
        }
        Picture& picture = pictures[slot];
        Image& image = picture.image;
        glBindTexture(GL_TEXTURE_2D, textureIds[slot]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        bool uploaded = false;
        if (picture.scaled) {
            uploaded = uploadScaledAsGlu(picture.levels);
        } else if (!picture.levels.empty() && image.width <= maxSize && image.height <= maxSize) {
            uploadMipChain(image, picture.levels);
            uploaded = true;
        }
        if (!uploaded) {
            // Rows are padded to 4 bytes, which is GL's default unpack alignment.
            const GLint result = gluBuild2DMipmaps(GL_TEXTURE_2D, 3, image.width, image.height,
                                                   GL_RGB, GL_UNSIGNED_BYTE, image.pixels.data());
            if (result != 0) {
                error = picture.path + ": cannot build mip-maps: " +
                        reinterpret_cast<const char*>(gluErrorString(static_cast<GLenum>(result)));
                return false;
            }
        }
        std::vector<uint8_t>().swap(image.pixels);  // GL holds its own copy now
        std::vector<MipLevel>().swap(picture.levels);
    }
    return true;
}

bool loadTextures(std::string& error) {
    static Picture pictures[kPictureCount];  // by slot
    for (int slot = 0; slot < kPictureCount; ++slot)
        pictures[slot].path = dataPath(kSlotFiles[slot]);
    std::vector<std::thread> decoders;
    startDecoders(pictures, decoders);
    const bool ok = uploadPictures(pictures, error);
    for (std::thread& decoder : decoders) decoder.join();
    return ok;
}
