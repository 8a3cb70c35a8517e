#include "platform/window.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/child_process.h"
#include "platform/error_box.h"
#include "platform/error_line.h"
#include "platform/gl_binding.h"
#include "platform/os_display.h"

static SDL_Window* mainWindow;
static SDL_GLContext glContext;
static bool bindingStarted;        // startGlBinding ran on glContext
static WindowProc mainWindowProc;  // the shell's, given to createMainWindow
static Uint32 quitRequestEvent;    // our own event type: the quit request, as apart from SDL_QUIT

bool initVideo() {
    // Losing focus must neither pause nor minimise the show.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The program's own stop requests (catchStopSignals) end the show, not SDL's.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const std::string failure = prepareVideoDriver();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (!failure.empty()) SDL_SetError("%s", failure.c_str());
        return false;
    }
    // Without a display SDL falls back to drivers that show nothing; the show needs a screen
    // unless one of those was asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool headless =
        driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    if (headless && !SDL_getenv("SDL_VIDEODRIVER")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetError("no display to show the window on (DISPLAY is not set)");
        return false;
    }
    // Also on exit() from anywhere; SDL_Quit is harmless twice. A death that runs no handler
    // (a crash, SIGKILL, a lost X connection) leaves the mode to the system's guard.
    std::atexit(SDL_Quit);
    quitRequestEvent = SDL_RegisterEvents(1);
    return quitRequestEvent != static_cast<Uint32>(-1);
}

void requestShowPixelFormat() {
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    requestGlBinding();
}

bool createMainWindow(const char* title, int width, int height, WindowStyle style,
                      WindowProc proc) {
    requestShowPixelFormat();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    int x = 0, y = 0;
    if (style == WindowStyle::Framed) {
        x = y = SDL_WINDOWPOS_UNDEFINED;  // where the window manager puts it
    } else {
        flags |= SDL_WINDOW_BORDERLESS;
    }
    SDL_DisplayMode desktop;
    if (style == WindowStyle::Desktop && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        // Made at the desktop's size, so that Create already carries the client it will have.
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        width = desktop.w;
        height = desktop.h;
    }
    mainWindow = SDL_CreateWindow(title, x, y, width, height, flags);
    if (!mainWindow) return false;
    mainWindowProc = proc;
    int clientWidth = 0, clientHeight = 0;
    SDL_GetWindowSize(mainWindow, &clientWidth, &clientHeight);
    proc({WindowMessage::Create, clientWidth, clientHeight});
    proc({WindowMessage::Size, clientWidth, clientHeight});
    return true;
}

GlContextStatus createGlContext() {
    glContext = SDL_GL_CreateContext(mainWindow);
    if (!glContext) return GlContextStatus::NoContext;
    if (SDL_GL_MakeCurrent(mainWindow, glContext) != 0) return GlContextStatus::NotCurrent;
    pinLoadedLibraries();
    // SDL chose the visual when it made the window; refuse one that lacks what the show needs.
    int depthBits = 0, redBits = 0;
    const int doubleBuffer = queryDoubleBuffer();
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depthBits);
    SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &redBits);
    if (!doubleBuffer || depthBits < 16 || redBits < 8) {
        SDL_SetError("the visual has double buffer %d, depth %d bits, red %d bits", doubleBuffer,
                     depthBits, redBits);
        releaseGlContext();
        return GlContextStatus::NoPixelFormat;
    }
    std::string error;
    if (!startGlBinding(error)) {
        SDL_SetError("%s", error.c_str());
        releaseGlContext();
        return GlContextStatus::NoContext;
    }
    bindingStarted = true;
    return GlContextStatus::Ok;
}

void releaseGlContext() {
    if (!glContext) return;
    if (bindingStarted) stopGlBinding();
    bindingStarted = false;
    SDL_GL_MakeCurrent(mainWindow, nullptr);
    SDL_GL_DeleteContext(glContext);
    glContext = nullptr;
}

static bool modeClaimed;             // claimDisplayMode found the mode, and the guard holds
static SDL_DisplayMode claimedMode;  // the screen's own mode of the size asked

// Says why the show cannot switch the mode, and what it plays instead; false for the caller.
static bool refuseSwitch(const char* reason, const SDL_DisplayMode* desktop) {
    if (desktop) {
        std::fprintf(stderr, "demo: %s; the show plays at the desktop's %d x %d, as --fit does\n",
                     reason, desktop->w, desktop->h);
    } else {
        std::fprintf(stderr, "demo: %s; the show plays at the desktop's size, as --fit does\n",
                     reason);
    }
    return false;
}

bool claimDisplayMode(int width, int height) {
    int claimedDisplay = 0;  // the one whose top-left corner is (0, 0), where the window goes
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && bounds.x == 0 && bounds.y == 0) {
            claimedDisplay = i;
            break;
        }
    }
    SDL_DisplayMode desktop, wanted;
    if (SDL_GetDesktopDisplayMode(claimedDisplay, &desktop) != 0) {
        const std::string reason = std::string("no display mode to read (") + SDL_GetError() + ")";
        return refuseSwitch(reason.c_str(), nullptr);
    }
    wanted = desktop;
    wanted.w = width;
    wanted.h = height;
    // Only a mode of exactly this size: another would show the show's 800 x 600 window in a
    // corner of the screen, or cut it.
    if (!SDL_GetClosestDisplayMode(claimedDisplay, &wanted, &claimedMode) ||
        claimedMode.w != width || claimedMode.h != height) {
        char reason[64];
        std::snprintf(reason, sizeof reason, "the screen has no %d x %d mode", width, height);
        return refuseSwitch(reason, &desktop);
    }
    // The system's guard (platform/os_display.h) sees that the desktop's mode comes back however
    // the demo ends, and holds the screen against a second demo, which would take this mode for
    // the desktop's; without it there is no switch.
    std::string error;
    if (!guardDisplayMode(width, height, error)) return refuseSwitch(error.c_str(), &desktop);
    modeClaimed = true;
    return true;
}

void switchDisplayMode(int, int) {
    if (!mainWindow || !modeClaimed) return;
    SDL_SetWindowDisplayMode(mainWindow, &claimedMode);
    SDL_SetWindowFullscreen(mainWindow, SDL_WINDOW_FULLSCREEN);
}

void restoreDisplayMode() {
    if (mainWindow) SDL_SetWindowFullscreen(mainWindow, 0);
    releaseDisplayGuard();
}

void showMainWindow() {
    SDL_ShowWindow(mainWindow);
    SDL_RaiseWindow(mainWindow);
    // Keys must reach the window even where no window manager hands it the focus.
    SDL_SetWindowInputFocus(mainWindow);
}

void showPointer(bool visible) {
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void presentFrame() {
    SDL_GL_SwapWindow(mainWindow);
}

static void dispatch(const WindowEvent& event) {
    if (mainWindowProc) mainWindowProc(event);
}

PollResult pollWindowMessage() {
    // SIGINT, SIGTERM and SIGHUP end the show as the window manager's close does.
    static bool stopTaken;
    if (stopSignal() != 0 && !stopTaken) {
        stopTaken = true;
        dispatch({WindowMessage::Close, 0, 0});
        return PollResult::Handled;
    }
    SDL_Event event;
    if (!SDL_PollEvent(&event)) return PollResult::Empty;
    if (event.type == quitRequestEvent) return PollResult::Quit;
    switch (event.type) {
        case SDL_QUIT:  // the OS asks the program to end: close the window first
            dispatch({WindowMessage::Close, 0, 0});
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                dispatch({WindowMessage::Close, 0, 0});
            } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                dispatch({WindowMessage::Size, event.window.data1, event.window.data2});
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const int key = virtualKeyFromSdl(event.key.keysym.sym);
            if (key == 0) break;
            dispatch({event.type == SDL_KEYDOWN ? WindowMessage::KeyDown : WindowMessage::KeyUp,
                      key, 0});
            break;
        }
        default:
            break;
    }
    return PollResult::Handled;
}

void postQuitRequest() {
    SDL_Event event{};
    event.type = quitRequestEvent;
    SDL_PushEvent(&event);
}

void sendCloseRequest() {
    dispatch({WindowMessage::Close, 0, 0});
}

void showErrorMessage(const char* text, const char* detail) {
    printErrorLine(text, detail);
    // A display nobody sees (scripts/play's virtual X server) would keep a box waiting for ever.
    if (SDL_getenv("DEMO_UNSEEN")) return;
    showErrorBox(text);  // fails without a display: stderr has the text already
}

const char* platformError() {
    return SDL_GetError();
}

void shutdownPlatform() {
    releaseGlContext();
    if (mainWindow) SDL_DestroyWindow(mainWindow);
    mainWindow = nullptr;
    mainWindowProc = nullptr;
    SDL_Quit();
    releaseDisplayGuard();  // SDL_Quit has put the mode back
}

int virtualKeyFromSdl(int32_t sdlKey) {
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z) return 'A' + (sdlKey - SDLK_a);
    if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9) return '0' + (sdlKey - SDLK_0);
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12) return 112 + (sdlKey - SDLK_F1);
    if (sdlKey >= SDLK_KP_1 && sdlKey <= SDLK_KP_9) return 97 + (sdlKey - SDLK_KP_1);
    static const struct {
        SDL_Keycode sdl;
        int vk;
    } named[] = {
        {SDLK_BACKSPACE, 8},      {SDLK_TAB, 9},           {SDLK_RETURN, 13},
        {SDLK_KP_ENTER, 13},      {SDLK_LSHIFT, 16},       {SDLK_RSHIFT, 16},
        {SDLK_LCTRL, 17},         {SDLK_RCTRL, 17},        {SDLK_LALT, 18},
        {SDLK_RALT, 18},          {SDLK_PAUSE, 19},        {SDLK_CAPSLOCK, 20},
        {SDLK_ESCAPE, 27},        {SDLK_SPACE, 32},        {SDLK_PAGEUP, 33},
        {SDLK_PAGEDOWN, 34},      {SDLK_END, 35},          {SDLK_HOME, 36},
        {SDLK_LEFT, 37},          {SDLK_UP, 38},           {SDLK_RIGHT, 39},
        {SDLK_DOWN, 40},          {SDLK_INSERT, 45},       {SDLK_DELETE, 46},
        {SDLK_KP_0, 96},          {SDLK_KP_MULTIPLY, 106}, {SDLK_KP_PLUS, 107},
        {SDLK_KP_MINUS, 109},     {SDLK_KP_PERIOD, 110},   {SDLK_KP_DIVIDE, 111},
        {SDLK_NUMLOCKCLEAR, 144}, {SDLK_SCROLLLOCK, 145},
    };
    for (const auto& entry : named) {
        if (entry.sdl == sdlKey) return entry.vk;
    }
    return 0;
}
