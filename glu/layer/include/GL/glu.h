// The two GLU routines the show uses, made on the layer (glu/layer/glu.cpp) with the same results
// as the system's GLU: the same projection matrix and the same mip-map bytes.
#pragma once

#include <GL/gl.h>

constexpr GLenum GLU_INVALID_ENUM = 100900;
constexpr GLenum GLU_INVALID_VALUE = 100901;
constexpr GLenum GLU_OUT_OF_MEMORY = 100902;

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar);
// components 3, format GL_RGB, type GL_UNSIGNED_BYTE; 0 or a GLU error code
GLint gluBuild2DMipmaps(GLenum target, GLint components, GLint width, GLint height, GLenum format,
                        GLenum type, const void* data);
const GLubyte* gluErrorString(GLenum error);
