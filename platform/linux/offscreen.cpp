/*
 * Keeps one hidden SDL window and its GL context in file statics, so one context must be destroyed
 * before another is created. Both public creators go through createContext, which starts SDL's
 * video, makes the context current, checks its bits and then starts the GL binding unless the
 * system's own GL was asked for. A failed step undoes the ones before it and leaves the reason in
 * error.
 */
#include "platform/offscreen.h"

#include <SDL.h>

#include "platform/gl_binding.h"
#include "platform/window.h"

static SDL_Window* offscreenWindow;
static SDL_GLContext offscreenContext;
static bool bindingStarted;  // startGlBinding ran on offscreenContext

// EGL takes the sizes asked for as least sizes (it offers the smallest depth first): every frame
// is drawn with exactly these bits, since another depth moves pixels.
static bool pinnedBits(std::string& error) {
    // The zeros make a query that yields nothing fail the test below: a depth left at 0 is refused
    // just as 24 is.
    int red = 0, green = 0, blue = 0, alpha = 0, depth = 0;
    SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &red);
    SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &green);
    SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &blue);
    SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &alpha);
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
    if (red == 8 && green == 8 && blue == 8 && alpha == 8 && depth == 16) return true;
    error = "the pbuffer has colour bits " + std::to_string(red) + "/" + std::to_string(green) +
            "/" + std::to_string(blue) + "/" + std::to_string(alpha) + " and " +
            std::to_string(depth) + " depth bits, not the 8/8/8/8 and 16 every frame is drawn with";
    return false;
}

static bool createContext(int width, int height, bool systemGl, std::string& error) {
    // SDL picks its driver while video starts, so the hint has to come first.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    // SDL settles the pixel format when it creates the window; attributes set later would not
    // reach it.
    requestShowPixelFormat();
    if (systemGl) requestSystemGl();
    offscreenWindow =
        SDL_CreateWindow("offscreen", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!offscreenWindow) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    offscreenContext = SDL_GL_CreateContext(offscreenWindow);
    if (!offscreenContext || SDL_GL_MakeCurrent(offscreenWindow, offscreenContext) != 0) {
        // The reason is read before the clean-up, whose own SDL calls could replace it.
        error = SDL_GetError();
        destroyOffscreenContext();
        return false;
    }
    pinLoadedLibraries();
    if (!pinnedBits(error)) {
        destroyOffscreenContext();
        return false;
    }
    if (!systemGl) {
        if (!startGlBinding(error)) {
            destroyOffscreenContext();
            return false;
        }
        // Set only after success, so that a failed start is not followed by stopGlBinding.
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

void* systemGlEntry(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

// Also the undo for a half-built context: each part is released only if it exists, in the reverse
// order of creation, and the binding stops while its context is still current.
void destroyOffscreenContext() {
    if (offscreenContext) {
        if (bindingStarted) stopGlBinding();
        SDL_GL_MakeCurrent(offscreenWindow, nullptr);
        SDL_GL_DeleteContext(offscreenContext);
    }
    bindingStarted = false;
    if (offscreenWindow) SDL_DestroyWindow(offscreenWindow);
    offscreenContext = nullptr;
    offscreenWindow = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
