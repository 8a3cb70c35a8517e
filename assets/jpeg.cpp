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
    int subsampling = 0;
    int colorspace = 0;
    bool ok = tjDecompressHeader3(decoder, bytes, static_cast<unsigned long>(size), &width, &height,
                                  &subsampling, &colorspace) == 0;
    if (!ok) {
        error = std::string(path) + ": " + tjGetErrorStr2(decoder);
    } else if (colorspace != TJCS_GRAY && colorspace != TJCS_YCbCr && colorspace != TJCS_RGB) {
        ok = false;
        error = std::string(path) + ": picture has 4 channels (" + colorspaceName(colorspace) +
                "); only greyscale and 3-channel colour pictures can be used";
    } else if (width <= 0 || height <= 0 || int64_t{width} * height > kMaxImagePixels) {
        ok = false;
        error = std::string(path) + ": picture claims " + std::to_string(width) + " x " +
                std::to_string(height) + " pixels, more than the " +
                std::to_string(kMaxImagePixels) + " allowed";
    }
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
    if (!readWholeFile(path, bytes, error)) return false;
    return decodeJpeg(bytes.data(), bytes.size(), path, image, error);
}
