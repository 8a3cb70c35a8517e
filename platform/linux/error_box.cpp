// platform/error_box.h on Linux. SDL's X11 box waits for its button in a child it forks and reaps
// with the signals held off, so the box is a process of our own, in a process group of its own
// with whatever SDL starts for it: the demo takes the whole group down when a stop comes, and the
// box takes it down itself when the demo dies first.
#include "platform/error_box.h"

#include <SDL.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/child_process.h"
#include "platform/linux/helper_process.h"

constexpr int kStopPollMs = 20;

static void reap(pid_t pid, int* status) {
    while (waitpid(pid, status, 0) < 0 && errno == EINTR) {
    }
}

bool showErrorBox(const char* text) {
    // No display to show it on: the box would only fail.
    if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) return false;
    std::string name = "demo", flag = kErrorBoxFlag, parent = std::to_string(getpid()),
                message = text;
    char* argv[] = {name.data(), flag.data(), parent.data(), message.data(), nullptr};
    pid_t box = -1;
    const int spawned = startHelperProcess(argv, box);
    if (spawned != 0) return false;
    int status = 0;
    for (;;) {
        if (stopSignal() != 0) {
            kill(-box, SIGKILL);
            reap(box, &status);
            return true;
        }
        const pid_t ended = waitpid(box, &status, WNOHANG);
        if (ended == box || (ended < 0 && errno != EINTR)) break;
        usleep(kStopPollMs * 1000);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// In the box: the demo has gone, or a stop reached the box itself. The group is the box and SDL's
// child that shows it.
static void endBoxGroup(int) {
    kill(0, SIGKILL);
}

int runErrorBox(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "demo: %s is started by the demo itself, with PID TEXT\n",
                     kErrorBoxFlag);
        return 2;
    }
    prctl(PR_SET_NAME, "demo-error-box");
    struct sigaction action = {};
    action.sa_handler = endBoxGroup;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : {SIGHUP, SIGINT, SIGTERM}) sigaction(signalNumber, &action, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (std::to_string(getppid()) != argv[2]) return 1;  // the demo died before the line above
    const SDL_MessageBoxButtonData ok = {
        SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"};
    const SDL_MessageBoxData box = {
        SDL_MESSAGEBOX_ERROR, nullptr, "Error", argv[3], 1, &ok, nullptr};
    int pressed = 0;
    return SDL_ShowMessageBox(&box, &pressed) == 0 ? 0 : 1;
}
