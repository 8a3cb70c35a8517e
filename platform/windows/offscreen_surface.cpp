// platform/offscreen_surface.h on Windows: SDL's offscreen driver would need an EGL library, so
// the context lives on a hidden window of the ordinary driver and draws into a framebuffer object
// of the frame's size. Its formats are exact, where WGL takes the sizes asked for as least sizes
// (Wine under Mesa gives a 32-bit depth buffer for 16), and it holds frames larger than the
// screen. Nothing of the show binds a framebuffer, so every draw and read meets this one.
#include "platform/offscreen_surface.h"

#include <SDL.h>
#include <SDL_opengl.h>

// OpenGL 3.0's framebuffer objects, which opengl32.dll does not export: looked up at run time.
using GenNames = void(APIENTRY*)(GLsizei, GLuint*);
using DeleteNames = void(APIENTRY*)(GLsizei, const GLuint*);
using BindName = void(APIENTRY*)(GLenum, GLuint);
using Storage = void(APIENTRY*)(GLenum, GLenum, GLsizei, GLsizei);
using Attach = void(APIENTRY*)(GLenum, GLenum, GLenum, GLuint);
using Status = GLenum(APIENTRY*)(GLenum);

static struct {
    GenNames genFramebuffers, genRenderbuffers;
    DeleteNames deleteFramebuffers, deleteRenderbuffers;
    BindName bindFramebuffer, bindRenderbuffer;
    Storage renderbufferStorage;
    Attach framebufferRenderbuffer;
    Status checkFramebufferStatus;
} fbo;

static GLuint framebuffer, renderbuffers[2];  // colour, depth

template <typename Entry>
static bool lookUp(Entry& entry, const char* name, std::string& missing) {
    entry = reinterpret_cast<Entry>(SDL_GL_GetProcAddress(name));
    if (!entry) missing = name;
    return entry != nullptr;
}

void chooseOffscreenDriver() {}

bool attachOffscreenSurface(int width, int height, std::string& error) {
    std::string missing;
    if (!lookUp(fbo.genFramebuffers, "glGenFramebuffers", missing) ||
        !lookUp(fbo.genRenderbuffers, "glGenRenderbuffers", missing) ||
        !lookUp(fbo.deleteFramebuffers, "glDeleteFramebuffers", missing) ||
        !lookUp(fbo.deleteRenderbuffers, "glDeleteRenderbuffers", missing) ||
        !lookUp(fbo.bindFramebuffer, "glBindFramebuffer", missing) ||
        !lookUp(fbo.bindRenderbuffer, "glBindRenderbuffer", missing) ||
        !lookUp(fbo.renderbufferStorage, "glRenderbufferStorage", missing) ||
        !lookUp(fbo.framebufferRenderbuffer, "glFramebufferRenderbuffer", missing) ||
        !lookUp(fbo.checkFramebufferStatus, "glCheckFramebufferStatus", missing)) {
        error = "the GL driver has no " + missing + " (OpenGL 3.0) for an offscreen framebuffer";
        return false;
    }
    fbo.genFramebuffers(1, &framebuffer);
    fbo.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    fbo.genRenderbuffers(2, renderbuffers);
    const GLenum formats[2] = {GL_RGBA8, GL_DEPTH_COMPONENT16};
    const GLenum attachments[2] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
    for (int i = 0; i < 2; ++i) {
        fbo.bindRenderbuffer(GL_RENDERBUFFER, renderbuffers[i]);
        fbo.renderbufferStorage(GL_RENDERBUFFER, formats[i], width, height);
        fbo.framebufferRenderbuffer(GL_FRAMEBUFFER, attachments[i], GL_RENDERBUFFER,
                                    renderbuffers[i]);
    }
    fbo.bindRenderbuffer(GL_RENDERBUFFER, 0);
    const GLenum status = fbo.checkFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        detachOffscreenSurface();
        error = "the offscreen framebuffer of " + std::to_string(width) + " x " +
                std::to_string(height) + " is incomplete (status " + std::to_string(status) + ")";
        return false;
    }
    return true;
}

void detachOffscreenSurface() {
    if (!framebuffer) return;
    fbo.bindFramebuffer(GL_FRAMEBUFFER, 0);
    fbo.deleteRenderbuffers(2, renderbuffers);
    fbo.deleteFramebuffers(1, &framebuffer);
    framebuffer = 0;
}
