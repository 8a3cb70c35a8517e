// platform/offscreen_surface.h: what an offscreen context (offscreen.h) draws into, which each
// system provides its own way; every one has exactly RGBA8 and a 16-bit depth buffer, so that a
// capture gives the same bytes everywhere. Main thread, inside offscreen.cpp only.
#pragma once

#include <string>

void chooseOffscreenDriver();  // before SDL's video starts
// With the context just made current on the hidden window; error says why not.
bool attachOffscreenSurface(int width, int height, std::string& error);
void detachOffscreenSurface();  // with that context still current
