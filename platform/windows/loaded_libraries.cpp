// pinLoadedLibraries (platform/window.h) on Windows: there is no sanitizer build, so nothing to
// keep.
#include "platform/window.h"

void pinLoadedLibraries() {}
