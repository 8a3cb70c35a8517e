// glu/glu_mipmaps.h: what gluBuild2DMipmaps does with the RGB pictures the show loads, by GLU's
// own arithmetic (mip_levels.h), on whatever GL 1.1 the build draws with: the layer's, or the
// system's where its GLU is another one (Windows). Main thread, with the context current.
#pragma once

#include <GL/gl.h>

// gluBuild2DMipmaps's arguments and result: 0, or GLU_INVALID_VALUE / GLU_INVALID_ENUM for what
// the show never asks (other formats, types or component counts).
GLint buildRgbMipmaps(GLenum target, GLint components, GLint width, GLint height, GLenum format,
                      GLenum type, const void* data);
