// platform/offscreen.h: a GL context with no window on screen (SDL's offscreen driver on Linux, a
// hidden window of WGL's on Windows, both on Mesa's software renderer; the page's own canvas),
// for the capture tool, the tests and the page's frame mode. Main thread only.
#pragma once

#include <string>

// Double-buffered RGBA8 with a 16-bit depth buffer, exactly (another depth moves pixels), made
// current; error gets the system's reason. It is GL 1.1 in the default build, and ES 2 with the
// layer started in the GLES 2 build.
bool createOffscreenContext(int width, int height, std::string& error);
// The same, but always the system's own GL 1.1 without the layer, for tests that compare the two;
// its entry points are reached by name only.
bool createSystemGlContext(int width, int height, std::string& error);
void* systemGlEntry(const char* name);  // null when the system GL has no such routine
void destroyOffscreenContext();
