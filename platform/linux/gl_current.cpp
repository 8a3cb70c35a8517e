// glContextIsCurrent (platform/window.h) where every context is SDL's.
#include <SDL.h>

#include "platform/window.h"

bool glContextIsCurrent() {
    return SDL_GL_GetCurrentContext() != nullptr;
}
