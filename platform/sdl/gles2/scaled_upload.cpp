// The GLES 2 layer's gluBuild2DMipmaps makes its levels itself.
#include "platform/scaled_upload.h"

bool uploadScaledAsGlu(const std::vector<MipLevel>&) {
    return false;
}
