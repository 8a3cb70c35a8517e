// The demo: a self-running, music-synchronised OpenGL show. It reads its pictures, meshes and
// soundtrack from data/ under the working directory, or else from the kit installed with it.
#include <cstdio>
#include <cstring>

#include "music/music.h"
#include "platform/mode_guardian.h"
#include "platform/window.h"
#include "shell/loop.h"
#include "shell/window.h"

static const char kUsage[] =
    "usage: demo\n"
    "Plays the show full screen at 800 x 600 from the files in ./data (made by\n"
    "'demo-assets data'), or without one from the kit installed with the program\n"
    "(PREFIX/share/demo/data for PREFIX/bin/demo). Escape ends it.\n";

// Starts everything and runs the main loop: 0 when no window could be made, 1 when the loop ends.
static int runDemo(const char* title, int width, int height, int fullScreen) {
    if (!startDemo(title, width, height, fullScreen)) return 0;
    return runMainLoop();
}

int main(int argc, char** argv) {
    // The demo starts its own binary again as the display-mode guardian.
    if (argc > 1 && std::strcmp(argv[1], kModeGuardianFlag) == 0) {
        return runModeGuardian(argc, argv);
    }
    if (argc > 1) {
        if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        std::fprintf(stderr, "demo: unknown argument '%s'\n%s", argv[1], kUsage);
        return 2;
    }
    const int result = runDemo("OpenGL demo", 800, 600, 1);
    // Every way out releases what a shutdown that did not run would have released.
    releaseShow();
    shutdownPlatform();
    return result == 1 && !startupFailed ? 0 : 1;
}
