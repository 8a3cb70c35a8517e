#include "platform/offscreen.h"

#include <SDL.h>

#include "platform/window.h"

static SDL_Window* offscreenWindow;
static SDL_GLContext offscreenContext;

bool createOffscreenContext(int width, int height, std::string& error) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    requestShowPixelFormat();
    offscreenWindow =
        SDL_CreateWindow("offscreen", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!offscreenWindow) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    offscreenContext = SDL_GL_CreateContext(offscreenWindow);
    if (!offscreenContext || SDL_GL_MakeCurrent(offscreenWindow, offscreenContext) != 0) {
        error = SDL_GetError();
        destroyOffscreenContext();
        return false;
    }
    pinLoadedLibraries();
    return true;
}

void destroyOffscreenContext() {
    if (offscreenContext) {
        SDL_GL_MakeCurrent(offscreenWindow, nullptr);
        SDL_GL_DeleteContext(offscreenContext);
    }
    if (offscreenWindow) SDL_DestroyWindow(offscreenWindow);
    offscreenContext = nullptr;
    offscreenWindow = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
