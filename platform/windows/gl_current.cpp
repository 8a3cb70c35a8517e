// glContextIsCurrent (platform/window.h) on Windows, where the offscreen context is WGL's own
// and SDL does not know it.
#include <windows.h>

#include "platform/window.h"

bool glContextIsCurrent() {
    return wglGetCurrentContext() != nullptr;
}
