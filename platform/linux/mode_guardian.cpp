#include "platform/linux/mode_guardian.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/linux/helper_process.h"
#include "platform/os_display.h"

// The words on the socket between the demo and its guardian, one line each.
constexpr char kReadyWord[] = "ready\n";        // guardian -> demo: it holds the desktop layout
constexpr char kHeldWord[] = "held\n";          // guardian -> demo: another demo holds the screen
constexpr char kRestoredWord[] = "restored\n";  // demo -> guardian: the mode is back, go
constexpr char kLostWord[] = "lost\n";          // demo -> guardian: display lost; restore, quietly
constexpr int kReadyTimeoutMs = 5000;           // an exec and an X connection, on a loaded machine
constexpr int kExitTimeoutMs = 1000;            // for the guardian to go after it was told

static pid_t guardianPid = -1;
static int guardianSocket = -1;  // the demo's end; close-on-exec, so no other child holds it

static void stopGuardian() {
    if (guardianSocket >= 0) close(guardianSocket);
    guardianSocket = -1;
    if (guardianPid > 0) {
        kill(guardianPid, SIGKILL);
        while (waitpid(guardianPid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    guardianPid = -1;
}

static int msLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<int64_t>(0, left.count()));
}

enum class Heard { Line, Closed, TimedOut };

// Reads fd until a whole line has come, the other end has closed, or the time is up.
static Heard readLine(int fd, int timeoutMs, std::string& line) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    line.clear();
    while (line.find('\n') == std::string::npos) {
        pollfd waiting = {fd, POLLIN, 0};
        const int ready = poll(&waiting, 1, msLeft(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return Heard::TimedOut;
        char bytes[64];
        const ssize_t got = read(fd, bytes, sizeof bytes);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return Heard::Closed;
        line.append(bytes, static_cast<size_t>(got));
    }
    return Heard::Line;
}

bool startModeGuardian(int width, int height, std::string& error) {
    if (guardianPid > 0) return true;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        error = std::string("no socket for the display-mode guardian: ") + std::strerror(errno);
        return false;
    }
    fcntl(ends[1], F_SETFD, 0);  // the guardian's end alone crosses the exec
    std::string fd = std::to_string(ends[1]), w = std::to_string(width), h = std::to_string(height),
                name = "demo", flag = kDisplayGuardFlag;
    char* argv[] = {name.data(), flag.data(), fd.data(), w.data(), h.data(), nullptr};

    // Its own process group: the guardian outlives a demo that a signal to the group kills.
    const int spawned = startHelperProcess(argv, guardianPid);
    close(ends[1]);
    guardianSocket = ends[0];
    if (spawned != 0) {
        guardianPid = -1;
        stopGuardian();
        error = std::string("cannot start the display-mode guardian: ") + std::strerror(spawned);
        return false;
    }
    std::string line;
    const Heard heard = readLine(guardianSocket, kReadyTimeoutMs, line);
    if (heard != Heard::Line || line != kReadyWord) {
        stopGuardian();
        error = heard == Heard::Line && line == kHeldWord
                    ? "another demo holds the screen's display mode"
                    : "the display-mode guardian did not start";
        return false;
    }
    return true;
}

void releaseModeGuardian() {
    if (guardianPid <= 0) return;
    // A guardian that died first makes this fail with EPIPE; MSG_NOSIGNAL keeps SIGPIPE away.
    send(guardianSocket, kRestoredWord, sizeof kRestoredWord - 1, MSG_NOSIGNAL);
    // It exits on the word, and its end of the socket closes as the process ends; one that is
    // not gone in time is stopped.
    std::string line;
    if (readLine(guardianSocket, kExitTimeoutMs, line) == Heard::Closed) {
        while (waitpid(guardianPid, nullptr, 0) < 0 && errno == EINTR) {
        }
        guardianPid = -1;
    }
    stopGuardian();
}

void abandonModeGuardian() {
    if (guardianPid <= 0) return;
    send(guardianSocket, kLostWord, sizeof kLostWord - 1, MSG_NOSIGNAL);
    shutdown(guardianSocket, SHUT_WR);
    std::string line;
    if (readLine(guardianSocket, kExitTimeoutMs, line) == Heard::Closed) {
        while (waitpid(guardianPid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    // One still busy putting the mode back is left to finish; it outlives the demo by design.
    close(guardianSocket);
    guardianSocket = -1;
    guardianPid = -1;
}

// The guardian.

struct CrtcLayout {
    RRCrtc crtc;
    RRMode mode;  // None when the CRTC is off
    int x, y;
    Rotation rotation;
    std::vector<RROutput> outputs;
    unsigned width, height;  // of the mode; 0 when off
};

struct ScreenLayout {
    int width, height;      // of the screen, in pixels
    int mmWidth, mmHeight;  // as the server reported them when the guardian connected
    std::vector<CrtcLayout> crtcs;
};

static int lastXError;  // the last failed request's error code; 0 when none

// The selection a guardian owns while its demo holds the screen's mode: the server drops it when
// the guardian's connection closes, however the guardian ends. %d is the screen's number.
constexpr char kClaimFormat[] = "_OPENGL_DEMO_MODE_S%d";

// Xlib's own handler would end the guardian on the first refused request.
static int noteXError(Display*, XErrorEvent* event) {
    lastXError = event->error_code;
    return 0;
}

// The server is gone, and the display mode with it: nothing left to guard.
static int leaveWithServer(Display*) {
    _exit(0);
}

static bool readLayout(Display* display, Window root, ScreenLayout& layout) {
    Window rootOut;
    int x, y;
    unsigned width, height, border, depth;
    if (!XGetGeometry(display, root, &rootOut, &x, &y, &width, &height, &border, &depth)) {
        return false;
    }
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(height);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (!resources) return false;
    layout.crtcs.clear();
    for (int i = 0; i < resources->ncrtc; ++i) {
        XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
        if (!info) continue;
        CrtcLayout crtc = {resources->crtcs[i],
                           info->mode,
                           info->x,
                           info->y,
                           info->rotation,
                           std::vector<RROutput>(info->outputs, info->outputs + info->noutput),
                           0,
                           0};
        for (int m = 0; m < resources->nmode; ++m) {
            if (resources->modes[m].id == info->mode) {
                crtc.width = resources->modes[m].width;
                crtc.height = resources->modes[m].height;
            }
        }
        layout.crtcs.push_back(crtc);
        XRRFreeCrtcInfo(info);
    }
    XRRFreeScreenResources(resources);
    return true;
}

static bool samePlace(const CrtcLayout& a, const CrtcLayout& b) {
    return a.x == b.x && a.y == b.y && a.rotation == b.rotation && a.outputs == b.outputs;
}

// After a death (quiet: one the demo has explained itself): gives the desktop back its layout if
// what differs from it is the demo's switch, a CRTC in its old place at width x height. Anything
// else was changed by the user meanwhile (another mode, another monitor moved), and the guardian
// touches none of it.
static void putDesktopBack(Display* display, Window root, const ScreenLayout& desktop, int width,
                           int height, bool quiet) {
    // No other client changes the layout between the look and the fix.
    XGrabServer(display);
    ScreenLayout now{};
    std::vector<const CrtcLayout*> switched;
    bool demosOwn = readLayout(display, root, now);
    for (const CrtcLayout& old : desktop.crtcs) {
        auto current = std::find_if(now.crtcs.begin(), now.crtcs.end(),
                                    [&](const CrtcLayout& c) { return c.crtc == old.crtc; });
        if (current == now.crtcs.end()) {
            demosOwn = false;
        } else if (current->mode != old.mode || !samePlace(*current, old)) {
            const bool demoMode = current->width == static_cast<unsigned>(width) &&
                                  current->height == static_cast<unsigned>(height);
            if (demoMode && samePlace(*current, old)) {
                switched.push_back(&old);
            } else {
                demosOwn = false;
            }
        }
    }
    if (!demosOwn) {
        XUngrabServer(display);
        XSync(display, False);
        std::fprintf(stderr,
                     "demo: mode guardian: the display was changed while the show ran; left as "
                     "it is\n");
        return;
    }
    if (switched.empty()) {  // the demo put it back itself, or never switched
        XUngrabServer(display);
        XSync(display, False);
        return;
    }
    lastXError = 0;
    // The screen grows first, since a CRTC must fit inside it, and takes its old size last.
    const int wideW = std::max(now.width, desktop.width);
    const int wideH = std::max(now.height, desktop.height);
    if (wideW != now.width || wideH != now.height) {
        XRRSetScreenSize(display, root, wideW, wideH, desktop.mmWidth, desktop.mmHeight);
    }
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    Status status = RRSetConfigSuccess;
    for (const CrtcLayout* crtc : switched) {
        const Status set = XRRSetCrtcConfig(display, resources, crtc->crtc, CurrentTime, crtc->x,
                                            crtc->y, crtc->mode, crtc->rotation,
                                            const_cast<RROutput*>(crtc->outputs.data()),
                                            static_cast<int>(crtc->outputs.size()));
        if (set != RRSetConfigSuccess) status = set;
    }
    if (resources) XRRFreeScreenResources(resources);
    if (wideW != desktop.width || wideH != desktop.height) {
        XRRSetScreenSize(display, root, desktop.width, desktop.height, desktop.mmWidth,
                         desktop.mmHeight);
    }
    XUngrabServer(display);
    XSync(display, False);
    if (!resources || status != RRSetConfigSuccess || lastXError != 0) {
        std::fprintf(stderr,
                     "demo: mode guardian: the X server refused the desktop's %d x %d back "
                     "(status %d, error %d)\n",
                     desktop.width, desktop.height, status, lastXError);
    } else if (!quiet) {
        std::fprintf(stderr,
                     "demo: mode guardian: the show ended without giving the display mode back; "
                     "%d x %d is back\n",
                     desktop.width, desktop.height);
    }
}

// True when this guardian now owns the screen's claim; false when another demo's guardian does. A
// second demo started while the first shows would otherwise take the switched mode for the
// desktop's and put it back after the first had restored the real one.
static bool claimScreen(Display* display, Window root) {
    char name[sizeof kClaimFormat + 16];
    std::snprintf(name, sizeof name, kClaimFormat, DefaultScreen(display));
    const Atom claim = XInternAtom(display, name, False);
    const Window holder = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);  // never shown
    // Two guardians starting together: the look and the taking are one step for the server.
    XGrabServer(display);
    const bool free = XGetSelectionOwner(display, claim) == None;
    if (free) XSetSelectionOwner(display, claim, holder, CurrentTime);
    XUngrabServer(display);
    return free && XGetSelectionOwner(display, claim) == holder;
}

static bool parseCount(const char* text, int low, int high, int& value) {
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || number < low || number > high) return false;
    value = static_cast<int>(number);
    return true;
}

int runModeGuardian(int argc, char** argv) {
    int fd = -1, width = 0, height = 0;
    if (argc != 5 || !parseCount(argv[2], 3, 1 << 20, fd) ||
        !parseCount(argv[3], 1, 1 << 16, width) || !parseCount(argv[4], 1, 1 << 16, height)) {
        std::fprintf(stderr, "demo: %s is started by the demo itself, with FD WIDTH HEIGHT\n",
                     kDisplayGuardFlag);
        return 2;
    }
    prctl(PR_SET_NAME, "demo-guardian");  // not "exe", after the path it was started by
    // Whatever else the demo left open (a terminal's pipe, a log) is not the guardian's to hold.
    close_range(3, static_cast<unsigned>(fd) - 1, 0);
    close_range(static_cast<unsigned>(fd) + 1, ~0u, 0);

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "demo: mode guardian: cannot open the display %s\n",
                     XDisplayName(nullptr));
        return 1;
    }
    XSetErrorHandler(noteXError);
    XSetIOErrorHandler(leaveWithServer);
    const Window root = DefaultRootWindow(display);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    ScreenLayout desktop{};
    const bool randr = XRRQueryExtension(display, &eventBase, &errorBase) &&
                       XRRQueryVersion(display, &major, &minor) &&
                       (major > 1 || (major == 1 && minor >= 3));
    if (!randr || !readLayout(display, root, desktop)) {
        std::fprintf(stderr, "demo: mode guardian: the X server has no RandR 1.3\n");
        XCloseDisplay(display);
        return 1;
    }
    desktop.mmWidth = DisplayWidthMM(display, DefaultScreen(display));
    desktop.mmHeight = DisplayHeightMM(display, DefaultScreen(display));
    if (!claimScreen(display, root)) {
        send(fd, kHeldWord, sizeof kHeldWord - 1, MSG_NOSIGNAL);
        XCloseDisplay(display);
        return 0;
    }
    send(fd, kReadyWord, sizeof kReadyWord - 1, MSG_NOSIGNAL);

    std::string heard;
    for (;;) {
        pollfd waiting[2] = {{fd, POLLIN, 0}, {ConnectionNumber(display), POLLIN, 0}};
        if (poll(waiting, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Reading the connection is how its loss shows: Xlib then calls leaveWithServer.
        if (waiting[1].revents) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
            }
        }
        if (!waiting[0].revents) continue;
        char bytes[64];
        const ssize_t got = read(fd, bytes, sizeof bytes);
        if (got < 0 && errno == EINTR) continue;
        if (got > 0) {
            heard.append(bytes, static_cast<size_t>(got));
            if (heard.find(kRestoredWord) != std::string::npos) break;
            continue;
        }
        // The demo is gone without the word.
        putDesktopBack(display, root, desktop, width, height,
                       heard.find(kLostWord) != std::string::npos);
        break;
    }
    // fd closes with the process, which tells a waiting demo that the guardian has gone.
    XCloseDisplay(display);
    return 0;
}
