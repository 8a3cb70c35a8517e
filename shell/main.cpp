// The demo: a self-running, music-synchronised OpenGL show. It reads its pictures, meshes and
// soundtrack from data/ under the working directory.
#include <cstdio>
#include <cstring>

#include "assets/meshes.h"
#include "music/music.h"
#include "platform/window.h"
#include "shell/window.h"

static const char kUsage[] =
    "usage: demo\n"
    "Plays the show full screen at 800 x 600 from the files in ./data (made by\n"
    "'demo-assets data'). Escape ends it.\n";

int main(int argc, char** argv) {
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
    releaseMusic();
    freeMeshes();
    shutdownPlatform();
    return result == 1 && !startupFailed ? 0 : 1;
}
