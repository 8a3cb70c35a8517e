// The window of platform/window.h in a web page: the canvas with the id "canvas" that the page made
// (platform/web/page.js), a WebGL 1 context on it, the page's key events and its "Error" panel.
#include "platform/window.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <deque>
#include <string>

#include "gles2/layer.h"
#include "platform/error_line.h"
#include "platform/web/page.h"
#include "platform/web/webgl.h"

static WindowProc windowProc;
static EMSCRIPTEN_WEBGL_CONTEXT_HANDLE glContext;
static bool quitRequested;
static std::deque<WindowEvent> events;  // filled by the browser's key callbacks, between frames
static std::string lastError;

EM_JS(void, pageShowError, (const char* text, const char* detail),
      { Module.onError(UTF8ToString(text), detail ? UTF8ToString(detail) : ""); });
EM_JS(void, pageShowPointer, (int visible),
      { Module.canvas.style.cursor = visible ? "" : "none"; });
EM_JS(void, pageLeaveFullscreen, (), {
    if (document.fullscreenElement) document.exitFullscreen().catch(function(){});
});
EM_JS(void, pageFrameShown, (int frame), { Module.onFrameShown(frame); });
EM_JS(void, pageShowEnded, (), { Module.onShowEnded(); });
EM_JS(void, pageKitChecked, (const char* faults, const char* soundtrackFault),
      { Module.onKitChecked(UTF8ToString(faults), UTF8ToString(soundtrackFault)); });
EM_JS(void, pageShowPause, (int paused, double seconds), { Module.onPause(paused, seconds); });

// Key codes of the browser's keydown and keyup events are the Windows virtual-key codes.
static EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* event, void*) {
    const int key = static_cast<int>(event->keyCode);
    // Space, Home, Left and Right are the show's: the page must not scroll or press a button.
    const EM_BOOL showsOwn = key == 32 || key == 36 || key == 37 || key == 39;
    if (key <= 0 || key > 255) return EM_FALSE;
    if (event->repeat) return showsOwn;
    events.push_back(
        {type == EMSCRIPTEN_EVENT_KEYDOWN ? WindowMessage::KeyDown : WindowMessage::KeyUp, key, 0});
    return showsOwn;  // the page keeps its own keys (reload, fullscreen)
}

bool initVideo() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    return true;
}

// The canvas's drawing buffer is the show's frame; what it lacks is asked of WebGL in
// makeWebGlContext.
void requestShowPixelFormat() {}

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE makeWebGlContext(int width, int height, bool keepFrame) {
    emscripten_set_canvas_element_size("#canvas", width, height);
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_FALSE;  // the page shows the frame as it is, never blended on the page
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.preserveDrawingBuffer = keepFrame ? EM_TRUE : EM_FALSE;
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context("#canvas", &attributes);
    if (context <= 0) {
        lastError = "the browser gives this page no WebGL";
        return 0;
    }
    if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        lastError = "the WebGL context cannot be made current";
        emscripten_webgl_destroy_context(context);
        return 0;
    }
    // WebGL 1 is OpenGL ES 2 to the layer; Emscripten's WebGL library hands out its entry points.
    std::string error;
    if (!startGles2Layer(emscripten_webgl1_get_proc_address, error)) {
        lastError = "the GL 1.1 layer cannot start on WebGL: " + error;
        emscripten_webgl_make_context_current(0);
        emscripten_webgl_destroy_context(context);
        return 0;
    }
    return context;
}

void releaseWebGlContext(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context) {
    stopGles2Layer();
    emscripten_webgl_make_context_current(0);
    emscripten_webgl_destroy_context(context);
}

// The page's canvas is the window whatever the style; only the viewer can make it full screen.
bool createMainWindow(const char*, int width, int height, WindowStyle, WindowProc proc) {
    emscripten_set_canvas_element_size("#canvas", width, height);
    windowProc = proc;
    proc({WindowMessage::Create, width, height});
    proc({WindowMessage::Size, width, height});
    return true;
}

GlContextStatus createGlContext() {
    int width = 0, height = 0;
    emscripten_get_canvas_element_size("#canvas", &width, &height);
    glContext = makeWebGlContext(width, height, false);
    return glContext > 0 ? GlContextStatus::Ok : GlContextStatus::NoContext;
}

void releaseGlContext() {
    if (glContext <= 0) return;
    releaseWebGlContext(glContext);
    glContext = 0;
}

bool glContextIsCurrent() {
    return emscripten_webgl_get_current_context() > 0;
}

// Only the viewer can take the page full screen (a browser allows it from a click or a key), so
// the start-up's switch leaves the page as it is; the way back leaves full screen.
bool claimDisplayMode(int, int) {
    return true;
}
void switchDisplayMode(int, int) {}
void restoreDisplayMode() {
    pageLeaveFullscreen();
}

void showMainWindow() {}

void showPointer(bool visible) {
    pageShowPointer(visible ? 1 : 0);
}

// The browser shows the drawing buffer when control goes back to it after the frame.
void presentFrame() {}

static void dispatch(const WindowEvent& event) {
    if (windowProc) windowProc(event);
}

PollResult pollWindowMessage() {
    if (quitRequested) return PollResult::Quit;
    if (events.empty()) return PollResult::Empty;
    const WindowEvent event = events.front();
    events.pop_front();
    dispatch(event);
    return PollResult::Handled;
}

void postQuitRequest() {
    quitRequested = true;
}

void sendCloseRequest() {
    dispatch({WindowMessage::Close, 0, 0});
}

void showErrorMessage(const char* text, const char* detail) {
    printErrorLine(text, detail);
    pageShowError(text, detail);
}

const char* platformError() {
    return lastError.c_str();
}

void shutdownPlatform() {
    releaseGlContext();
    windowProc = nullptr;
    events.clear();
}

void pinLoadedLibraries() {}

static uint32_t (*heardPosition)();
static uint32_t (*timelinePosition)();

// What has been heard of the music, for the page's script, the browser's console and the tests.
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t pagePlaybackPosition() {
    return heardPosition ? heardPosition() : 0;
}

void publishPlaybackPosition(uint32_t (*position)()) {
    heardPosition = position;
}

// What the timeline reads as the music's position, for the tests.
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t pageTimelinePosition() {
    return timelinePosition ? timelinePosition() : 0;
}

void publishTimelinePosition(uint32_t (*position)()) {
    timelinePosition = position;
}

// The page's script: the canvas's drawing buffer now has this size (full screen at the screen's
// device pixels, or back to the window's); the frame pass after it draws at that size.
extern "C" EMSCRIPTEN_KEEPALIVE void pageCanvasResized(int width, int height) {
    events.push_back({WindowMessage::Size, width, height});
}

// The page's script: the viewer left full screen by the browser's own Escape, which the page
// never sees as a key; the show ends as that key ends it.
extern "C" EMSCRIPTEN_KEEPALIVE void pageEndShow() {
    events.push_back({WindowMessage::KeyDown, 27, 0});
    events.push_back({WindowMessage::KeyUp, 27, 0});
}

void reportFrameShown(int frame) {
    pageFrameShown(frame);
}

void reportShowEnded() {
    pageShowEnded();
}

void reportKitChecked(const char* faults, const char* soundtrackFault) {
    pageKitChecked(faults, soundtrackFault);
}

void reportPause(bool paused, double seconds) {
    pageShowPause(paused ? 1 : 0, seconds);
}

// The browser calls this once per displayed frame; it runs the page's pass until it says stop.
static bool (*framePassOfPage)();
static void animationFrame() {
    if (!framePassOfPage()) emscripten_cancel_main_loop();
}

void runOnAnimationFrames(bool (*pass)()) {
    framePassOfPage = pass;
    emscripten_set_main_loop(animationFrame, 0, 0);
}
