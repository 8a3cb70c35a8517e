// platform/x11_watch.h: the demo's watch on its X connections, beside SDL. Xlib; main thread.
#pragma once

// Before SDL opens the display. A lost connection (the window killed as xkill does, the server
// ended) then prints one line, leaves the display mode to the guardian and exits 1 at once: Xlib's
// own handler would exit() into atexit's SDL_Quit, which spins on the dead connection. A server
// without RandR is left to the caller's line, not Xlib's.
void watchXConnection();
