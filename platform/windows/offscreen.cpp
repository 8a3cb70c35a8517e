// platform/offscreen.h on Windows: a hidden window of our own with a WGL context. SDL's offscreen
// driver would need an EGL library, and SDL's own windows take WGL's sizes as least sizes (Wine
// under Mesa gives a 32-bit depth buffer for 16), so the pixel format is picked here, exactly.
// It stays a window's back buffer, not a framebuffer object: Mesa rasterises those upside down,
// and edges then round the other way. The Windows build draws GL 1.1 alone, with no layer.
#include "platform/offscreen.h"

#include <windows.h>

#include <GL/gl.h>

#include "platform/windows/text.h"

static HWND offscreenWindow;
static HDC offscreenDc;
static HGLRC offscreenContext;
static HMODULE openglLibrary;

constexpr wchar_t kClassName[] = L"demo offscreen";

static bool registerClass(std::string& error) {
    static bool registered;
    if (registered) return true;
    WNDCLASSW windowClass = {};
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClassName;
    if (!RegisterClassW(&windowClass)) {
        error = "RegisterClassW: " + systemErrorText(GetLastError());
        return false;
    }
    registered = true;
    return true;
}

static bool exactFormat(const PIXELFORMATDESCRIPTOR& f, bool strict) {
    const DWORD needed = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    if ((f.dwFlags & needed) != needed || f.iPixelType != PFD_TYPE_RGBA) return false;
    if (f.cRedBits != 8 || f.cGreenBits != 8 || f.cBlueBits != 8 || f.cAlphaBits != 8) return false;
    if (f.cDepthBits != 16 || f.cStencilBits != 0) return false;
    // First a driver's own format without extras; the system's generic one only if none.
    return !strict ||
           (!(f.dwFlags & PFD_GENERIC_FORMAT) && f.cAccumBits == 0 && f.cAuxBuffers == 0);
}

// Double-buffered RGBA8 with a 16-bit depth buffer and no stencil; 0 when the driver has none.
static int pickPixelFormat(HDC dc) {
    PIXELFORMATDESCRIPTOR format;
    const int count = DescribePixelFormat(dc, 1, sizeof format, nullptr);
    for (const bool strict : {true, false}) {
        for (int i = 1; i <= count; ++i) {
            if (DescribePixelFormat(dc, i, sizeof format, &format) && exactFormat(format, strict))
                return i;
        }
    }
    return 0;
}

static bool createContext(int width, int height, std::string& error) {
    if (!registerClass(error)) return false;
    // A pop-up has no frame: its client area is the size asked for.
    offscreenWindow = CreateWindowExW(0, kClassName, L"offscreen", WS_POPUP, 0, 0, width, height,
                                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!offscreenWindow) {
        error = "CreateWindowExW: " + systemErrorText(GetLastError());
        return false;
    }
    offscreenDc = GetDC(offscreenWindow);
    const int format = pickPixelFormat(offscreenDc);
    PIXELFORMATDESCRIPTOR described;
    if (format == 0) {
        error = "the GL driver has no double-buffered RGBA8 format with a 16-bit depth buffer";
        destroyOffscreenContext();
        return false;
    }
    DescribePixelFormat(offscreenDc, format, sizeof described, &described);
    if (!SetPixelFormat(offscreenDc, format, &described)) {
        error = "SetPixelFormat: " + systemErrorText(GetLastError());
        destroyOffscreenContext();
        return false;
    }
    offscreenContext = wglCreateContext(offscreenDc);
    if (!offscreenContext || !wglMakeCurrent(offscreenDc, offscreenContext)) {
        error = "cannot make the GL context current: " + systemErrorText(GetLastError());
        destroyOffscreenContext();
        return false;
    }
    // A multisampled format would blend edges: the pixel format descriptor cannot say so.
    GLint sampleBuffers = 0;
    glGetIntegerv(0x80A8 /* GL_SAMPLE_BUFFERS */, &sampleBuffers);
    if (sampleBuffers != 0) {
        error = "the GL driver's RGBA8 format with a 16-bit depth buffer is multisampled";
        destroyOffscreenContext();
        return false;
    }
    return true;
}

bool createOffscreenContext(int width, int height, std::string& error) {
    return createContext(width, height, error);
}

bool createSystemGlContext(int width, int height, std::string& error) {
    return createContext(width, height, error);
}

void* systemGlEntry(const char* name) {
    // wglGetProcAddress knows what lies beyond GL 1.1 (and answers 1, 2, 3 or -1 for "no" on
    // some drivers); opengl32.dll itself exports GL 1.1.
    PROC entry = wglGetProcAddress(name);
    const intptr_t value = reinterpret_cast<intptr_t>(entry);
    if (value == 0 || value == 1 || value == 2 || value == 3 || value == -1) {
        if (!openglLibrary) openglLibrary = GetModuleHandleW(L"opengl32.dll");
        entry = openglLibrary ? GetProcAddress(openglLibrary, name) : nullptr;
    }
    return reinterpret_cast<void*>(entry);
}

void destroyOffscreenContext() {
    if (offscreenContext) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(offscreenContext);
    }
    if (offscreenDc) ReleaseDC(offscreenWindow, offscreenDc);
    if (offscreenWindow) DestroyWindow(offscreenWindow);
    offscreenContext = nullptr;
    offscreenDc = nullptr;
    offscreenWindow = nullptr;
}
