// The default build: render/ calls the system's GL 1.1 itself; nothing to bind.
#include "platform/gl_binding.h"

#include <SDL.h>

void requestGlBinding() {}
void requestSystemGl() {}
bool startGlBinding(std::string&) {
    return true;
}
void stopGlBinding() {}

int queryDoubleBuffer() {
    int doubleBuffer = 0;
    SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &doubleBuffer);
    return doubleBuffer;
}
