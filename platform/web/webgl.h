// platform/web/webgl.h: the page's WebGL contexts, for the window and the offscreen context of
// platform/web/. Main thread (the page's only one).
#pragma once

#include <emscripten/html5.h>

// A WebGL 1 context on the page's canvas at this size, made current, with the GL 1.1 layer of
// gles2/ started on it; 0, with platformError(), when the browser gives none or the layer fails.
// keepFrame: the drawing buffer is kept after it is shown, for read-backs.
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE makeWebGlContext(int width, int height, bool keepFrame);
void releaseWebGlContext(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context);  // the layer, then the context
