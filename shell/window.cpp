#include "shell/window.h"

#include <GL/gl.h>

#include <cstdint>
#include <string>

#include "render/scene.h"

int keyDown[256];
int keyPresses[256];
bool escapePressed;
bool startupFailed;
bool scaleView;
WindowStyle windowStyle = WindowStyle::Popup;

static int lastViewWidth, lastViewHeight;

// A failure while the window is made: nothing will be switched, shown or drawn.
static void failCreate(const char* text, const char* detail) {
    showErrorMessage(text, detail);
    startupFailed = true;
    postQuitRequest();
}

static void onCreate(int clientWidth, int clientHeight) {
    switch (createGlContext()) {
        case GlContextStatus::Ok:
            break;
        case GlContextStatus::NoPixelFormat:
            failCreate("Can't Find A Suitable PixelFormat.", platformError());
            return;
        case GlContextStatus::NoContext:
            failCreate("Can't Create A GL Rendering Context.", platformError());
            return;
        case GlContextStatus::NotCurrent:
            failCreate("Can't activate GLRC.", platformError());
            return;
    }
    std::string error;
    if (!initScene(clientWidth, clientHeight, error)) failCreate(error.c_str(), nullptr);
}

// Runs for the demo's own close request, the window manager's and the OS's; releases only once.
static void onClose() {
    restoreDisplayMode();
    releaseGlContext();
    postQuitRequest();
}

void windowProc(const WindowEvent& event) {
    switch (event.message) {
        case WindowMessage::Create:
            onCreate(event.a, event.b);
            break;
        case WindowMessage::Size:
            resizeView(event.a, event.b);
            break;
        case WindowMessage::KeyDown:
            if (event.a >= 0 && event.a < 256) {
                // A key held down repeats its KeyDown; only the first is a press.
                if (keyDown[event.a] == 0) ++keyPresses[event.a];
                keyDown[event.a] = 1;
            }
            // Q too, as media players have it.
            if (event.a == 27 || event.a == 'Q') escapePressed = true;
            break;
        case WindowMessage::KeyUp:
            if (event.a >= 0 && event.a < 256) keyDown[event.a] = 0;
            break;
        case WindowMessage::Close:
            onClose();
            break;
    }
}

// a * n / d to the nearest integer, halves up; a, n, d >= 0.
static int scaleRounded(int a, int n, int d) {
    return static_cast<int>((int64_t{a} * n + d / 2) / d);
}

ViewBox scaledPicture(int width, int height) {
    // In integers, so that 800 x 600 gives the letterbox exactly. The picture is centred in the
    // frame and the frame in the client, so the picture is centred in the client.
    constexpr int kPictureHeight = kShowHeight - 2 * kBandHeight;
    int pictureWidth, pictureHeight;
    if (int64_t{width} * kShowHeight <= int64_t{height} * kShowWidth) {  // s = width / 800
        pictureWidth = width;
        pictureHeight = scaleRounded(width, kPictureHeight, kShowWidth);
    } else {  // s = height / 600
        pictureWidth = scaleRounded(height, kShowWidth, kShowHeight);
        pictureHeight = scaleRounded(height, kPictureHeight, kShowHeight);
    }
    return {(width - pictureWidth) / 2, (height - pictureHeight) / 2, pictureWidth, pictureHeight};
}

int viewWidth() {
    return lastViewWidth;
}

int viewHeight() {
    return lastViewHeight;
}

void resizeView(int width, int height) {
    if (!glContextIsCurrent()) return;
    lastViewWidth = width;
    lastViewHeight = height;
    if (scaleView) {
        const ViewBox picture = scaledPicture(width, height);
        glViewport(picture.x, picture.y, picture.width, picture.height);
        setProjection(kShowWidth, kShowHeight);  // 4:3, the frame's, whatever the client's
        return;
    }
    if (height == 0) height = 1;
    // A height below 100 asks for a negative viewport: GL refuses it and keeps the old one.
    glViewport(0, kBandHeight, width, height - 2 * kBandHeight);
    setProjection(width, height);
}
