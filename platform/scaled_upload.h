// platform/scaled_upload.h: a picture GLU scales, uploaded from levels made beforehand with the
// very calls gluBuild2DMipmaps makes, so that the GLU work runs off the main thread. Over the
// system's GL 1.1 (platform/sdl/gl11/) the calls of Linux's GLU are replayed, on Windows too,
// whose GLU is ours and makes the same levels; over the layer (platform/sdl/gles2/,
// platform/web/) its own GLU builds them. Main thread, the picture's texture bound.
#pragma once

#include <vector>

#include "glu/mip_levels.h"

// levels: from buildMipLevels, level 0 at GLU's sides. False when nothing was uploaded and
// gluBuild2DMipmaps is to be called instead (GL takes a smaller size than those levels have).
bool uploadScaledAsGlu(const std::vector<MipLevel>& levels);
