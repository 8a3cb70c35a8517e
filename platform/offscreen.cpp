/*
 * Builds an offscreen GL context from a hidden SDL window, leaving the choice of driver and the
 * drawing surface to the functions of offscreen_surface.h. createContext runs in a fixed order:
 * driver, video, window, context, surface, then the GL binding unless the system's own GL is
 * wanted. The statics record how far it got, and destroyOffscreenContext reads them to take down
 * just that much, after a failure as well as at the normal end.
 */
#include "platform/offscreen.h"

#include <SDL.h>

#include "platform/gl_binding.h"
#include "platform/offscreen_surface.h"
#include "platform/window.h"

static SDL_Window* offscreenWindow;
static SDL_GLContext offscreenContext;
static bool bindingStarted;  // startGlBinding ran on offscreenContext
// Tells the clean-up whether attachOffscreenSurface succeeded; after a refusal there is no detach.
static bool surfaceAttached;

static bool createContext(int width, int height, bool systemGl, std::string& error) {
    chooseOffscreenDriver();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    requestShowPixelFormat();
    if (systemGl) requestSystemGl();
    offscreenWindow =
        SDL_CreateWindow("offscreen", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!offscreenWindow) {
        error = SDL_GetError();
        // With neither window nor context made yet, only the video subsystem needs giving back.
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
    // The surface comes before the binding, so startGlBinding runs with it already attached.
    if (!attachOffscreenSurface(width, height, error)) {
        destroyOffscreenContext();
        return false;
    }
    surfaceAttached = true;
    if (!systemGl) {
        if (!startGlBinding(error)) {
            destroyOffscreenContext();
            return false;
        }
        bindingStarted = true;
    }
    return true;
}

bool createOffscreenContext(int width, int height, std::string& error) {
    return createContext(width, height, false, error);
}

bool createSystemGlContext(int width, int height, std::string& error) {
    return createContext(width, height, true, error);
}

// Look names up while the context is current, since a GL entry point may belong to the context it
// was asked under.
void* systemGlEntry(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

void destroyOffscreenContext() {
    if (offscreenContext) {
        if (bindingStarted) stopGlBinding();
        if (surfaceAttached) detachOffscreenSurface();
        SDL_GL_MakeCurrent(offscreenWindow, nullptr);
        SDL_GL_DeleteContext(offscreenContext);
    }
    // Clearing the flags and pointers lets a later create start afresh, with no stale state for
    // its own clean-up to act on.
    bindingStarted = false;
    surfaceAttached = false;
    if (offscreenWindow) SDL_DestroyWindow(offscreenWindow);
    offscreenContext = nullptr;
    offscreenWindow = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
