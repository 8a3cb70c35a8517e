// platform/offscreen.h: a GL context with no window on screen (SDL's offscreen driver, Mesa's
// software renderer), for the capture tool and the tests. Main thread only.
#pragma once

#include <string>

// Double-buffered RGBA8 with a 16-bit depth buffer, made current; error gets SDL's reason.
bool createOffscreenContext(int width, int height, std::string& error);
void destroyOffscreenContext();
