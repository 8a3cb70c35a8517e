// Any bytes as a picture file: rejected with a message, or decoded into exactly the rows the
// texture upload will read.
#include <cstdlib>

#include "assets/jpeg.h"

static void check(bool promise) {
    if (!promise) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Image image;
    std::string error;
    if (decodeJpeg(data, size, "fuzz.jpg", image, error)) {
        check(image.width > 0 && image.height > 0);
        check(image.pixels.size() ==
              static_cast<size_t>(imageRowLength(image.width)) * static_cast<size_t>(image.height));
    } else {
        check(image.width == 0 && image.height == 0 && image.pixels.empty());
        check(error.rfind("fuzz.jpg: ", 0) == 0 && error.size() > 10);
    }
    return 0;
}
