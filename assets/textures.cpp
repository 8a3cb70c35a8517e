#include "assets/textures.h"

GLuint textureIds[kTextureSlotCount];

bool loadTextures(std::string&) { return true; }
