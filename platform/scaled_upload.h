// platform/scaled_upload.h: a picture GLU scales, uploaded from levels made beforehand with the
// very calls gluBuild2DMipmaps makes, so that the GLU work runs off the main thread. The default
// build replays the system GLU's calls; the GLES 2 layer's GLU is left to build its own. Main
// thread, the picture's texture bound.
#pragma once

#include <vector>

#include "glu/mip_levels.h"

// levels: from buildMipLevels, level 0 at GLU's sides. False when nothing was uploaded and
// gluBuild2DMipmaps is to be called instead (GL takes a smaller size than those levels have).
bool uploadScaledAsGlu(const std::vector<MipLevel>& levels);
