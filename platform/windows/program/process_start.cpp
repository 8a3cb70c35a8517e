// What every Windows program of ours does before main, linked into each executable itself.
// MinGW's start-up calls our plain main, with argv in the process's code page: UTF-8, by the
// manifest in program.rc, as are the narrow paths the programs open.
#include <SDL.h>
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

// A window program started from a console has no standard handles: write to that console, so
// that --help and the messages on stderr are seen there. Handles the caller gave (a pipe, a
// file) stay as they are.
static void reachParentConsole() {
    const bool noOut = GetStdHandle(STD_OUTPUT_HANDLE) == nullptr;
    const bool noErr = GetStdHandle(STD_ERROR_HANDLE) == nullptr;
    if (!noOut && !noErr) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (noOut) std::freopen("CONOUT$", "w", stdout);
    if (noErr) std::freopen("CONOUT$", "w", stderr);
}

static bool startProcess() {
    // SDL's Windows build expects its own WinMain (SDL2main) to have run before any SDL_Init;
    // our programs keep their own main instead.
    SDL_SetMainReady();
    // A crash ends the process with its code instead of waiting in a system dialog.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    reachParentConsole();
    // The bytes the programs write are Linux's: no carriage return put before each newline
    // (a console shows a bare newline as one, and the parent of a copy reads its lines).
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    return true;
}

[[maybe_unused]] static const bool processStarted = startProcess();
