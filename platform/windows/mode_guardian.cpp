// platform/mode_guardian.h on Windows: nothing to guard. SDL switches the mode with
// ChangeDisplaySettingsEx and CDS_FULLSCREEN, a change that Windows itself undoes when the
// process that made it ends, however it ends (a crash, the task manager); window.cpp starts the
// guardian only on X11.
#include "platform/mode_guardian.h"

#include <cstdio>

bool startModeGuardian(int, int, std::string&) {
    return true;
}

void releaseModeGuardian() {}

int runModeGuardian(int, char**) {
    std::fprintf(stderr, "demo: %s holds an X11 display mode; Windows needs none\n",
                 kModeGuardianFlag);
    return 2;
}
