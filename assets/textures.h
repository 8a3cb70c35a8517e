// assets/textures.h: the texture table. loadTextures() once, with the GL context current.
#pragma once

#include <GL/gl.h>

#include <string>

constexpr int kTextureSlotCount = 20;

extern GLuint textureIds[kTextureSlotCount];  // slot -> GL name; 19 is never filled

// Decodes the nineteen pictures and uploads them with mip-maps; leaves slot 18 bound.
bool loadTextures(std::string& error);
