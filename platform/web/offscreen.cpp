// The offscreen context of platform/offscreen.h on the page: the page's own canvas, whose frame
// stays in the drawing buffer after it is shown, so that the deterministic mode's frame can be
// read back from the page.
#include "platform/offscreen.h"

#include <emscripten/html5.h>

#include "platform/web/webgl.h"
#include "platform/window.h"

static EMSCRIPTEN_WEBGL_CONTEXT_HANDLE offscreenContext;

bool createOffscreenContext(int width, int height, std::string& error) {
    offscreenContext = makeWebGlContext(width, height, true);
    if (offscreenContext <= 0) {
        error = platformError();
        return false;
    }
    return true;
}

void destroyOffscreenContext() {
    if (offscreenContext <= 0) return;
    releaseWebGlContext(offscreenContext);
    offscreenContext = 0;
}
