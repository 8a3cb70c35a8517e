// shell/window.h: the window procedure, the key table and the viewport. Main thread only.
#pragma once

#include "platform/window.h"

extern int keyDown[256];     // 1 while the key with that virtual-key code is down; [27] is Escape
extern int keyPresses[256];  // presses of each key so far, its repeats left out
// Set by any press of Escape or Q and never cleared: a press and release that both arrive while
// a slow frame is drawn still end the show after the next frame.
extern bool escapePressed;
extern bool startupFailed;  // set when the window, its context or the assets could not be made

// The show's own frame: the picture between two bands of kBandHeight rows.
constexpr int kShowWidth = 800;
constexpr int kShowHeight = 600;
constexpr int kBandHeight = 50;

// The window start-up makes; written only by the program entry (demo --window, --fit).
extern WindowStyle windowStyle;

// Set before the window or context is made (demo --fit, demo-capture): resizeView draws the show's
// frame scaled by one factor to the client, centred, black around it. Otherwise the letterbox
// spans the client whatever its size, as the show has always drawn it.
extern bool scaleView;

struct ViewBox {
    int x, y, width, height;  // in pixels from the bottom-left corner, as glViewport takes them
};
// Where the picture of the scaled frame goes on a client of this size: the frame scaled by
// s = min(width / 800, height / 600) fills the client's height or width, centred, and its
// picture is 800 s x 500 s between bands of 50 s rows.
ViewBox scaledPicture(int width, int height);

void windowProc(const WindowEvent& event);
void resizeView(int width, int height);  // letterboxed viewport and projection; needs the context
// The client size resizeView was last given (the window's, or the offscreen frame's); 0 before.
int viewWidth();
int viewHeight();
