// platform/os_display.h on Linux: the X connection's watch (x11_watch.cpp) before SDL's video
// starts, and on X the guardian (mode_guardian.cpp). The desktop's mode then comes back even if
// the demo is killed, and without a guardian there is no switch. It also holds the screen against
// a second demo, which would take this mode for the desktop's; so it runs even where the desktop
// has the size already. Other drivers (Wayland, SDL's offscreen one) are not guarded.
#include <SDL.h>

#include "platform/linux/mode_guardian.h"
#include "platform/linux/x11_watch.h"
#include "platform/os_display.h"

std::string prepareVideoDriver() {
    const char* xDisplay = preferX11();
    if (!xDisplay) return {};
    return std::string("cannot open the X display \"") + xDisplay + "\"";
}

bool guardDisplayMode(int width, int height, std::string& error) {
    if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") != 0) return true;
    return startModeGuardian(width, height, error);
}

void releaseDisplayGuard() {
    releaseModeGuardian();
}

int runDisplayGuard(int argc, char** argv) {
    return runModeGuardian(argc, argv);
}
