// preferX11 (platform/x11_watch.h) on Windows: SDL has one video driver there, its own. Under
// Wine, DISPLAY names Wine's X server, which is not ours to open.
#include "platform/x11_watch.h"

const char* preferX11() {
    return nullptr;
}
