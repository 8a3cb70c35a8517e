#include "assets/jpeg.h"

bool loadJpeg(const char*, Image&, std::string&) { return true; }
bool decodeJpeg(const uint8_t*, size_t, const char*, Image&, std::string&) { return true; }
