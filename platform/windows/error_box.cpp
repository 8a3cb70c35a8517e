// platform/error_box.h on Windows: the system's message box, in a thread of its own so that the
// main thread can watch for a stop request (Ctrl-C in the console the demo was started from) and
// close the box as OK would; the main thread meanwhile keeps its own windows answering.
#include "platform/error_box.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/child_process.h"
#include "platform/windows/text.h"

constexpr DWORD kStopPollMs = 20;

struct BoxText {
    std::wstring text;
    int shown;  // MessageBoxW's answer, 0 when no box could be shown
};

static DWORD WINAPI runBox(void* argument) {
    BoxText* box = static_cast<BoxText*>(argument);
    box->shown =
        MessageBoxW(nullptr, box->text.c_str(), L"Error", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    return 0;
}

static BOOL CALLBACK closeWindow(HWND window, LPARAM) {
    PostMessageW(window, WM_CLOSE, 0, 0);  // a box with OK alone takes its close as OK
    return TRUE;
}

bool showErrorBox(const char* text) {
    BoxText box = {wideFromUtf8(text), 0};
    DWORD boxThreadId = 0;
    HANDLE thread = CreateThread(nullptr, 0, runBox, &box, 0, &boxThreadId);
    if (!thread) return false;
    bool stopped = false;
    for (;;) {
        const DWORD woken = MsgWaitForMultipleObjects(1, &thread, FALSE, kStopPollMs, QS_ALLINPUT);
        if (woken == WAIT_OBJECT_0 || woken == WAIT_FAILED) break;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Asked again each round: the stop may come before the box's window exists.
        if (stopSignal() != 0) {
            stopped = true;
            EnumThreadWindows(boxThreadId, closeWindow, 0);
        }
    }
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return stopped || box.shown != 0;
}

int runErrorBox(int, char**) {
    std::fprintf(stderr, "demo: %s is a box of its own on X11 only\n", kErrorBoxFlag);
    return 2;
}
