// platform/gl_binding.h: how an SDL build reaches GL. The default build and Windows call the
// system's GL 1.1 directly and these do nothing (platform/sdl/gl11/); the GLES 2 build
// (-DDEMO_GLES2=ON, platform/sdl/gles2/) asks for an OpenGL ES 2 context and starts the layer of
// gles2/ on it. The page starts the layer itself (platform/web/window.cpp). Main thread, around
// making a context.
#pragma once

#include <string>

void requestGlBinding();  // with the pixel format, before the window is made
void requestSystemGl();   // instead of that: the system's GL 1.1, for tests that compare the two
bool startGlBinding(std::string& error);  // with the context just made current
// 1 when the current context draws into a back buffer. SDL asks GL 1.1; ES 2 has no such query
// (SDL reports 0), and a window surface of EGL, which ES runs on here, always has one.
int queryDoubleBuffer();
void stopGlBinding();  // with that context still current
