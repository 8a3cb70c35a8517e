// platform/web/page.h: what only the web page has beside platform/window.h: the browser's
// animation frames in place of a loop of our own, and what the page's script hears of the show.
// Main thread (the page's only one).
#pragma once

#include <emscripten/html5.h>

// Calls pass once per frame the browser displays, until pass returns false; returns at once.
void runOnAnimationFrames(bool (*pass)());
// A WebGL 1 context on the page's canvas at this size, made current, with the GL 1.1 layer of
// gles2/ started on it; 0, with platformError(), when the browser gives none or the layer fails.
// keepFrame: the drawing buffer is kept after it is shown, for read-backs.
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE makeWebGlContext(int width, int height, bool keepFrame);
void releaseWebGlContext(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context);  // the layer, then the context
void reportFrameShown(int frame);  // the deterministic mode has drawn its frame
void reportShowEnded();            // Escape or the end: the page offers to play again
