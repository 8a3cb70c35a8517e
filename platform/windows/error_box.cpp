// platform/error_box.h on Windows: the system's message box, shown by the calling thread.
#include "platform/error_box.h"

#include <SDL.h>

#include <cstdio>

static const SDL_MessageBoxButtonData kOk = {
    SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"};

bool showErrorBox(const char* text) {
    const SDL_MessageBoxData box = {SDL_MESSAGEBOX_ERROR, nullptr, "Error", text, 1, &kOk, nullptr};
    int pressed = 0;
    return SDL_ShowMessageBox(&box, &pressed) == 0;
}

int runErrorBox(int, char**) {
    std::fprintf(stderr, "demo: %s is a box of its own on X11 only\n", kErrorBoxFlag);
    return 2;
}
