#include "platform/linux/x11_watch.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xext.h>
#include <string.h>
#include <unistd.h>

#include <cstdio>

#include "platform/linux/mode_guardian.h"

// Xlib calls this for every connection of the process (SDL's, GL's, the error box's) once one is
// gone; nothing on it may be used again, so nothing of SDL's may run: no shutdown, no atexit.
static int leaveWithDisplay(Display* display) {
    std::fprintf(stderr,
                 "demo: lost the X display %s (its window was killed, or the server ended)\n",
                 DisplayString(display));
    abandonModeGuardian();
    _exit(1);
}

// SDL asks for RandR without looking whether the server has it; the show says itself what it does
// without a mode switch. Other missing extensions are told as Xlib tells them.
static int noteMissingExtension(Display* display, const char* name, const char* reason) {
    if (strcmp(name, "RANDR") == 0) return 0;
    std::fprintf(stderr, "Xlib:  extension \"%s\" %s on display \"%s\".\n", name, reason,
                 DisplayString(display));
    return 0;
}

static void watchXConnection() {
    XSetIOErrorHandler(leaveWithDisplay);
    XSetExtensionErrorHandler(noteMissingExtension);
}

const char* preferX11() {
    const char* xDisplay = SDL_getenv("DISPLAY");
    if (!xDisplay || !*xDisplay) {
        // Nothing to show on: Wayland cannot find its socket without XDG_RUNTIME_DIR, and says so
        // before the caller's line; the driver that shows nothing leads to that line alone.
        if (!SDL_getenv("WAYLAND_DISPLAY") && !SDL_getenv("XDG_RUNTIME_DIR") &&
            !SDL_getenv("SDL_VIDEODRIVER"))
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        return nullptr;
    }
    watchXConnection();
    if (SDL_getenv("WAYLAND_DISPLAY") || SDL_getenv("SDL_VIDEODRIVER")) return nullptr;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    return xDisplay;
}
