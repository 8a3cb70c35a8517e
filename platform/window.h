// platform/window.h: the one window, its GL context, the event queue, the display mode, the pointer
// and the error box, over SDL. Everything here runs on the main thread.
#pragma once

#include <cstdint>

// What the window system tells the window procedure; the payload is in a and b.
enum class WindowMessage {
    Create,   // inside createMainWindow: a, b = client width and height
    Size,     // a, b = new client width and height
    KeyDown,  // a = virtual-key code (Escape 27, 'A'..'Z' 65..90)
    KeyUp,    // a = virtual-key code
    Close,    // the window is asked to close: by the demo, the window manager or the OS
};

struct WindowEvent {
    WindowMessage message;
    int a;
    int b;
};

using WindowProc = void (*)(const WindowEvent& event);

enum class PollResult { Empty, Handled, Quit };

enum class GlContextStatus { Ok, NoPixelFormat, NoContext, NotCurrent };

bool initVideo();  // false when no video device can be opened; see platformError()
// The GL attributes of every window the show draws in, asked for before the window is made:
// double-buffered RGBA, 8 bits a channel, 16-bit depth, no stencil.
void requestShowPixelFormat();
// How the one window meets the desktop.
enum class WindowStyle {
    Popup,    // frameless at (0, 0), of the size asked: full screen once the mode is switched
    Framed,   // of the size asked, with a title bar the window manager can move
    Desktop,  // frameless and full screen at the desktop's own size, its mode left as it is
};
// Creates the hidden window and sends it Create, then the first Size, with its client size.
bool createMainWindow(const char* title, int width, int height, WindowStyle style, WindowProc proc);
// Double-buffered RGBA context, 8 bits a channel, 16-bit depth, made current on this thread.
GlContextStatus createGlContext();
void releaseGlContext();  // safe to call again: releases at most once
bool glContextIsCurrent();
// Before the window is made: true when the screen can be switched to this size (a mode of exactly
// that size, and the system's guard of platform/os_display.h holding: on X a guardian holding the
// desktop's mode and the screen against a second demo).
// False, with one line on stderr saying why, when the show must play at the desktop's size.
bool claimDisplayMode(int width, int height);
// Full screen at the size claimDisplayMode found, depth and refresh kept; nothing without a claim.
void switchDisplayMode(int width, int height);
void restoreDisplayMode();  // back to the desktop mode; harmless without a switch
void showMainWindow();      // shows, raises and focuses it
void showPointer(bool visible);
void presentFrame();  // swaps the back buffer onto the window

PollResult pollWindowMessage();  // takes at most one event and hands it to the window procedure
void postQuitRequest();          // the loop ends when it takes this request
void sendCloseRequest();         // runs the window procedure's Close now, before it returns

// The "Error" box: modal, error icon, one OK button. The text always goes to stderr too, with
// detail (a library's own words) when given; without a display it goes to stderr only.
void showErrorMessage(const char* text, const char* detail = nullptr);
const char* platformError();  // the last SDL error text

void shutdownPlatform();  // closes the window and SDL; the desktop mode comes back with it

// In sanitizer builds: keeps every loaded library (the GL driver among them) mapped until exit,
// so that leak reports inside it keep their module names and its suppressions match.
void pinLoadedLibraries();

// Maps an SDL key code to its Windows virtual-key code; 0 for keys that have none.
int virtualKeyFromSdl(int32_t sdlKey);
