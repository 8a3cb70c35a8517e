// The demo: a self-running, music-synchronised OpenGL show. It reads its pictures, meshes and
// soundtrack from data/ under the working directory when that holds them, or else from the kit
// installed with it.
#include <cstdio>
#include <cstring>
#include <string>

#include "assets/data_dir.h"
#include "music/music.h"
#include "platform/child_process.h"
#include "platform/error_box.h"
#include "platform/os_display.h"
#include "platform/system_texts.h"
#include "platform/window.h"
#include "shell/command_line.h"
#include "shell/loop.h"
#include "shell/player.h"
#include "shell/run_up.h"
#include "shell/window.h"

static const char kUsageLine[] = "usage: demo [--window | --fit] [--from TIME]\n";
static const char kOptions[] =
    "  --window   in an 800 x 600 window with a title bar; the display mode stays\n"
    "  --fit      full screen at the desktop's own resolution, the display mode left as it\n"
    "             is: the show drawn at that size, its 4:3 frame filling the height or the\n"
    "             width, black around it\n"
    "  --from TIME\n"
    "             starts the show TIME into the music: seconds (72, 72.5) or minutes\n"
    "             and seconds (1:12), short of the show's end\n"
    "  --help     this text\n"
    "  --version  the program's version\n"
    "Keys: Escape or Q ends the show; Space pauses and resumes it; Right and Left move\n"
    "it 10 s on and back; Home starts it over; M mutes and unmutes the sound (the music\n"
    "runs on unheard, the scenes with it).\n";

static int usageError(const char* message, const char* argument) {
    return reportUsageError("demo", std::string(message) + " '" + echoed(argument) + "'");
}

// The frame of the run-up's clock at `text`; -1 after a usage message.
static int startFrameFor(const char* text) {
    std::string error;
    int frame = 0;
    if (startFrameOf(text, frame, error)) return frame;
    reportUsageError("demo", "--from " + echoed(text) + ": " + error);
    return -1;
}

// Starts everything and runs the main loop: 0 when no window could be made, 1 when the loop ends.
static int runDemo(const char* title, int width, int height, int fullScreen, int startFrame) {
    if (!startDemo(title, width, height, fullScreen)) return 0;
    if (startFrame >= 0 && !startupFailed) startPlayerAt(startFrame);
    return runMainLoop();
}

int main(int argc, char** argv) {
    // The demo starts its own binary again as the display mode's guard.
    if (argc > 1 && std::strcmp(argv[1], kDisplayGuardFlag) == 0) {
        return runDisplayGuard(argc, argv);
    }
    // And as the error box of a failed start-up, which a stop request takes down.
    if (argc > 1 && std::strcmp(argv[1], kErrorBoxFlag) == 0) return runErrorBox(argc, argv);
    catchStopSignals();
    int fullScreen = 1;
    const char* from = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            std::fputs(kUsageLine, stdout);
            std::fputs(kDemoKitHelp, stdout);
            std::fputs(kOptions, stdout);
            return 0;
        }
        if (std::strcmp(arg, "--version") == 0) {
            printVersion("demo");
            return 0;
        }
        if (std::strcmp(arg, "--from") == 0) {
            if (from) return usageError("give --from once, not twice", arg);
            if (i + 1 == argc) return usageError("a time must follow", arg);
            from = argv[++i];
            continue;
        }
        const bool window = std::strcmp(arg, "--window") == 0;
        const bool fit = std::strcmp(arg, "--fit") == 0;
        if (!window && !fit) return usageError("unknown argument", arg);
        if (!fullScreen) return usageError("give --window or --fit once, not with", arg);
        // Neither switches the mode: the fullScreen 0 path of the start-up.
        fullScreen = 0;
        windowStyle = window ? WindowStyle::Framed : WindowStyle::Desktop;
        scaleView = fit;
    }
    int startFrame = -1;
    if (from) {
        startFrame = startFrameFor(from);
        if (startFrame < 0) return 2;
    }
    std::string dataDir, noKit, passedOver;
    if (findDataDir(dataDir, noKit, &passedOver) && !passedOver.empty()) {
        std::fprintf(stderr, "demo: %s\n", passedOver.c_str());
    }
    const int result = runDemo("OpenGL demo", kShowWidth, kShowHeight, fullScreen, startFrame);
    endDemo();
    return result == 1 && !startupFailed ? 0 : 1;
}
