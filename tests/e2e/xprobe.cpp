// A few X11 look-ups and requests for the end-to-end tests, as a window manager or a screenshot
// tool would make them:
//   xprobe wait-window TITLE SECONDS   prints the id of the mapped window with that title
//   xprobe close WINDOW                sends it WM_DELETE_WINDOW, as a window manager's close does
//   xprobe pixels X Y [X Y ...]        prints "r g b" of each screen pixel, one line each
//   xprobe screen                      prints the screen's width and height
//   xprobe wait-screen WxH SECONDS     waits until the screen has that size (0: it has it), else 1
//   xprobe cursor X Y                  moves the pointer there; prints "shown", or "hidden" when
//                                      the cursor it has there has no opaque pixel
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

static Window findWindow(Display* display, Window parent, const char* title) {
    // WM_NAME may be STRING or UTF8_STRING; either way an ASCII title is its plain bytes.
    XTextProperty name{};
    if (XGetWMName(display, parent, &name) && name.value) {
        const bool match =
            name.nitems == std::strlen(title) && std::memcmp(name.value, title, name.nitems) == 0;
        XFree(name.value);
        XWindowAttributes attributes;
        if (match && XGetWindowAttributes(display, parent, &attributes) &&
            attributes.map_state == IsViewable) {
            return parent;
        }
    }
    Window root, parentOut, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &parentOut, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) found = findWindow(display, children[i], title);
    if (children) XFree(children);
    return found;
}

static int waitWindow(Display* display, const char* title, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        const Window window = findWindow(display, DefaultRootWindow(display), title);
        if (window) {
            std::printf("%lu\n", window);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::fprintf(stderr, "xprobe: no window \"%s\" within %.1f s\n", title, seconds);
    return 1;
}

static int closeWindow(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return 0;
}

static int printPixels(Display* display, int count, char** coordinates) {
    const Window root = DefaultRootWindow(display);
    for (int i = 0; i + 1 < count; i += 2) {
        const int x = std::atoi(coordinates[i]), y = std::atoi(coordinates[i + 1]);
        XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 1;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        std::printf("%lu %lu %lu\n", (pixel >> 16) & 255, (pixel >> 8) & 255, pixel & 255);
        XDestroyImage(image);
    }
    return 0;
}

// The root window's size now: the screen record of the connection keeps the size at connect time.
static bool screenSize(Display* display, unsigned& width, unsigned& height) {
    Window root;
    int x, y;
    unsigned border, depth;
    return XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &width, &height,
                        &border, &depth);
}

static int waitScreen(Display* display, const char* size, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    unsigned width = 0, height = 0;
    for (;;) {
        if (!screenSize(display, width, height)) return 2;
        if (std::to_string(width) + "x" + std::to_string(height) == size) return 0;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::fprintf(stderr, "xprobe: the screen is %ux%u, not %s, after %.1f s\n", width, height, size,
                 seconds);
    return 1;
}

static int printCursor(Display* display, int x, int y) {
    int eventBase = 0, errorBase = 0;
    if (!XFixesQueryExtension(display, &eventBase, &errorBase)) return 2;
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
    XSync(display, False);
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image) return 2;
    bool opaque = false;
    for (int i = 0; i < image->width * image->height; ++i) opaque |= (image->pixels[i] >> 24) != 0;
    XFree(image);
    std::puts(opaque ? "shown" : "hidden");
    return 0;
}

// Windows come and go while the tree is walked; a request about one that just went is no fault.
static int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

int main(int argc, char** argv) {
    XSetErrorHandler(ignoreXError);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xprobe: cannot open display\n");
        return 2;
    }
    int result = 2;
    if (argc == 4 && std::strcmp(argv[1], "wait-window") == 0) {
        result = waitWindow(display, argv[2], std::atof(argv[3]));
    } else if (argc == 3 && std::strcmp(argv[1], "close") == 0) {
        result = closeWindow(display, std::strtoul(argv[2], nullptr, 0));
    } else if (argc >= 4 && std::strcmp(argv[1], "pixels") == 0) {
        result = printPixels(display, argc - 2, argv + 2);
    } else if (argc == 2 && std::strcmp(argv[1], "screen") == 0) {
        const Screen* screen = DefaultScreenOfDisplay(display);
        std::printf("%dx%d\n", screen->width, screen->height);
        result = 0;
    } else if (argc == 4 && std::strcmp(argv[1], "cursor") == 0) {
        result = printCursor(display, std::atoi(argv[2]), std::atoi(argv[3]));
    } else if (argc == 4 && std::strcmp(argv[1], "wait-screen") == 0) {
        result = waitScreen(display, argv[2], std::atof(argv[3]));
    } else {
        std::fprintf(stderr,
                     "usage: xprobe wait-window TITLE SECONDS | close WINDOW | pixels X Y... | "
                     "screen | wait-screen WxH SECONDS | cursor X Y\n");
    }
    XCloseDisplay(display);
    return result;
}
