// The GLES 2 build: an ES 2.0 context (EGL under SDL's offscreen driver), and the layer's table
// of ES entry points filled through SDL.
#include <SDL.h>

#include "gles2/layer.h"
#include "platform/gl_binding.h"

void requestGlBinding() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
}

// SDL's own defaults for a desktop context.
void requestSystemGl() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
}

bool startGlBinding(std::string& error) {
    return startGles2Layer(SDL_GL_GetProcAddress, error);
}

void stopGlBinding() {
    stopGles2Layer();
}

int queryDoubleBuffer() {
    return 1;
}
