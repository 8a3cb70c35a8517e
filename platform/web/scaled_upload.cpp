// The layer's gluBuild2DMipmaps makes its levels itself, on the page as in the GLES 2 build.
#include "platform/scaled_upload.h"

bool uploadScaledAsGlu(const std::vector<MipLevel>&) {
    return false;
}
