#include "assets/jpeg.h"

#include <turbojpeg.h>

#include "assets/file_read.h"

// Far above any picture the show uses (and above what GL would take as one texture), far below
// what a forged header can claim: 65535 x 65535 would be 12 GB of pixels.
constexpr int64_t kMaxImagePixels = int64_t{8192} * 8192;

static void clearImage(Image& image) {
    image.width = 0;
    image.height = 0;
    std::vector<uint8_t>().swap(image.pixels);
}

static const char* colorspaceName(int colorspace) {
    switch (colorspace) {
        case TJCS_CMYK:
            return "CMYK";
        case TJCS_YCCK:
            return "YCCK";
        default:
            return "unknown";
    }
}

// The header's size and colour space, refused as decodeJpeg would refuse them. A header alone
// says nothing true about the picture, so a claim is held against the file's size: each 8 x 8
// block of the first component costs its entropy-coded data at least one bit (its DC code),
// whatever the file's mode, and a file that cannot hold its blocks cannot make us allocate them.
static bool readHeader(tjhandle decoder, const uint8_t* bytes, size_t size, const char* path,
                       int& width, int& height, std::string& error) {
    int subsampling = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(decoder, bytes, static_cast<unsigned long>(size), &width, &height,
                            &subsampling, &colorspace) != 0) {
        error = std::string(path) + ": " + tjGetErrorStr2(decoder);
        return false;
    }
    const std::string claim = std::string(path) + ": picture claims " + std::to_string(width) +
                              " x " + std::to_string(height) + " pixels, more than ";
    if (colorspace != TJCS_GRAY && colorspace != TJCS_YCbCr && colorspace != TJCS_RGB) {
        error = std::string(path) + ": picture has 4 channels (" + colorspaceName(colorspace) +
                "); only greyscale and 3-channel colour pictures can be used";
        return false;
    }
    if (width <= 0 || height <= 0 || int64_t{width} * height > kMaxImagePixels) {
        error = claim + "the " + std::to_string(kMaxImagePixels) + " allowed";
        return false;
    }
    const int64_t blocks = (int64_t{width} + 7) / 8 * ((int64_t{height} + 7) / 8);
    if (blocks > int64_t{8} * static_cast<int64_t>(size)) {
        error = claim + "its " + std::to_string(size) + " bytes can hold";
        return false;
    }
    return true;
}

size_t jpegPixelBytes(const uint8_t* bytes, size_t size) {
    tjhandle decoder = tjInitDecompress();
    if (decoder == nullptr) return 0;
    int width = 0, height = 0;
    std::string ignored;
    const bool ok = readHeader(decoder, bytes, size, "", width, height, ignored);
    tjDestroy(decoder);
    return ok ? static_cast<size_t>(imageRowLength(width)) * static_cast<size_t>(height) : 0;
}

bool decodeJpeg(const uint8_t* bytes, size_t size, const char* path, Image& image,
                std::string& error) {
    clearImage(image);
    tjhandle decoder = tjInitDecompress();
    if (decoder == nullptr) {
        error = std::string(path) + ": " + tjGetErrorStr2(nullptr);
        return false;
    }
    int width = 0;
    int height = 0;
    bool ok = readHeader(decoder, bytes, size, path, width, height, error);
    if (ok) {
        const int rowLength = imageRowLength(width);
        image.pixels.resize(static_cast<size_t>(rowLength) * static_cast<size_t>(height));
        // RGB output expands greyscale to three equal bytes. Stopping on a warning turns a
        // truncated file (libjpeg's "premature end of data") into a failure instead of a
        // picture with grey rows at the bottom; the scan limit stops progressive-file bombs.
        ok = tjDecompress2(decoder, bytes, static_cast<unsigned long>(size), image.pixels.data(),
                           width, rowLength, height, TJPF_RGB,
                           TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) == 0;
        if (ok) {
            image.width = width;
            image.height = height;
        } else {
            error = std::string(path) + ": " + tjGetErrorStr2(decoder);
            clearImage(image);
        }
    }
    tjDestroy(decoder);
    return ok;
}

bool loadJpeg(const char* path, Image& image, std::string& error) {
    clearImage(image);
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, kMaxPictureFileBytes, bytes, error)) return false;
    return decodeJpeg(bytes.data(), bytes.size(), path, image, error);
}
