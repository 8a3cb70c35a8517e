// platform/os_display.h on Windows. SDL has one video driver there, its own; under Wine, DISPLAY
// names Wine's X server, which is not ours to open. No second process: SDL switches the mode with
// ChangeDisplaySettingsEx and CDS_FULLSCREEN, a change that Windows itself undoes when the
// process that made it ends, however it ends (a crash, the task manager). What is left to guard
// is the claim: a second show started while the first holds the screen at 800 x 600 would take
// that mode for the desktop's, switch it again once the first had put the real one back, and
// (under Wine, which undoes nothing at a process's end) leave it switched. The claim is a named
// mutex that the system closes with its process.
#include "platform/os_display.h"

#include <windows.h>

#include <cstdio>

static HANDLE claim;  // held while this show has the screen's mode; written by the main thread

std::string prepareVideoDriver() {
    return {};
}

bool guardDisplayMode(int, int, std::string& error) {
    // In the session's namespace: the screen is the session's.
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Local\\demo-display-mode");
    if (!mutex) return true;  // nothing to hold it with: switch, as before the claim
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        error = "another demo holds the screen's display mode";
        return false;
    }
    claim = mutex;
    return true;
}

void releaseDisplayGuard() {
    if (!claim) return;
    CloseHandle(claim);
    claim = nullptr;
}

int runDisplayGuard(int, char**) {
    std::fprintf(stderr, "demo: %s holds an X11 display mode; Windows needs none\n",
                 kDisplayGuardFlag);
    return 2;
}
