// shell/window.h: the window procedure, the key table and the viewport. Main thread only.
#pragma once

#include "platform/window.h"

extern int keyDown[256];  // 1 while the key with that virtual-key code is down; [27] is Escape
// Set by any press of Escape and never cleared: a press and release that both arrive while a
// slow frame is drawn still end the show after the next frame.
extern bool escapePressed;
extern bool startupFailed;  // set when the window, its context or the assets could not be made

void windowProc(const WindowEvent& event);
void resizeView(int width, int height);  // letterboxed viewport and projection; needs the context
