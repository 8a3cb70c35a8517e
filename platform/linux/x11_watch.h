// platform/linux/x11_watch.h: the demo's watch on its X connections, beside SDL. Xlib; main thread.
#pragma once

// Before SDL's video starts. Where DISPLAY names the only screen
// there is (no Wayland, no driver asked for by name), it is the X server or nothing: SDL's other
// drivers would only add their own complaints (Wayland's about XDG_RUNTIME_DIR) to ours, so SDL
// gets its X11 driver alone, and the display's name comes back for the caller's message; else
// null. With no display at all and no XDG_RUNTIME_DIR, SDL gets only its driver that shows
// nothing, which the caller refuses with its own line, and Wayland's complaint is never made.
// Wherever DISPLAY is set the connections are watched: a lost one (the window killed as xkill does,
// the server ended) then prints one line, leaves the display mode to the guardian and exits 1 at
// once, where Xlib's own handler would exit() into atexit's SDL_Quit, which spins on the dead
// connection. A server without RandR is left to the caller's line, not Xlib's.
const char* preferX11();
