// platform/offscreen_surface.h on Linux: SDL's offscreen driver, an EGL pbuffer of the frame's
// size. EGL takes the sizes asked for as least sizes and offers the smallest depth first, so the
// bits are checked rather than trusted.
#include "platform/offscreen_surface.h"

#include <SDL.h>

void chooseOffscreenDriver() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
}

bool attachOffscreenSurface(int, int, std::string& error) {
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

void detachOffscreenSurface() {}
