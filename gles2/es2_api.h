// gles2/es2_api.h: the OpenGL ES 2 entry points the layer calls, as a table of pointers. Natively
// platform/ fills it through SDL_GL_GetProcAddress; a web build can fill it from its own WebGL
// library. Nothing here is declared under an ES name, so no ES header is needed and the layer's
// GL 1.1 names never meet the ES library's.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <string>

using GLchar = char;
using GLsizeiptr = std::ptrdiff_t;

// The ES values the GL 1.1 subset does not already name.
constexpr GLenum kEsArrayBuffer = 0x8892;
constexpr GLenum kEsElementArrayBuffer = 0x8893;
constexpr GLenum kEsStreamDraw = 0x88E0;
constexpr GLenum kEsStaticDraw = 0x88E4;
constexpr GLenum kEsUnsignedShort = 0x1403;
constexpr GLenum kEsFragmentShader = 0x8B30;
constexpr GLenum kEsVertexShader = 0x8B31;
constexpr GLenum kEsCompileStatus = 0x8B81;
constexpr GLenum kEsLinkStatus = 0x8B82;
constexpr GLenum kEsInfoLogLength = 0x8B84;
constexpr GLenum kEsRgba = 0x1908;

struct Es2Api {
    void (*attachShader)(GLuint program, GLuint shader);
    void (*bindAttribLocation)(GLuint program, GLuint index, const GLchar* name);
    void (*bindBuffer)(GLenum target, GLuint buffer);
    void (*bindTexture)(GLenum target, GLuint texture);
    void (*blendFunc)(GLenum sfactor, GLenum dfactor);
    void (*bufferData)(GLenum target, GLsizeiptr size, const void* data, GLenum usage);
    void (*bufferSubData)(GLenum target, GLsizeiptr offset, GLsizeiptr size, const void* data);
    void (*clear)(GLbitfield mask);
    void (*clearColor)(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
    void (*clearDepthf)(GLfloat depth);
    void (*compileShader)(GLuint shader);
    GLuint (*createProgram)();
    GLuint (*createShader)(GLenum type);
    void (*deleteBuffers)(GLsizei n, const GLuint* buffers);
    void (*deleteProgram)(GLuint program);
    void (*deleteShader)(GLuint shader);
    void (*depthFunc)(GLenum func);
    void (*disable)(GLenum cap);
    void (*disableVertexAttribArray)(GLuint index);
    void (*drawArrays)(GLenum mode, GLint first, GLsizei count);
    void (*drawElements)(GLenum mode, GLsizei count, GLenum type, const void* indices);
    void (*enable)(GLenum cap);
    void (*enableVertexAttribArray)(GLuint index);
    void (*genBuffers)(GLsizei n, GLuint* buffers);
    void (*genTextures)(GLsizei n, GLuint* textures);
    void (*getIntegerv)(GLenum pname, GLint* params);
    void (*getProgramInfoLog)(GLuint program, GLsizei size, GLsizei* length, GLchar* log);
    void (*getProgramiv)(GLuint program, GLenum pname, GLint* params);
    void (*getShaderInfoLog)(GLuint shader, GLsizei size, GLsizei* length, GLchar* log);
    void (*getShaderiv)(GLuint shader, GLenum pname, GLint* params);
    GLint (*getUniformLocation)(GLuint program, const GLchar* name);
    void (*linkProgram)(GLuint program);
    void (*scissor)(GLint x, GLint y, GLsizei width, GLsizei height);
    void (*readPixels)(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                       void* pixels);
    void (*shaderSource)(GLuint shader, GLsizei count, const GLchar* const* strings,
                         const GLint* lengths);
    void (*texImage2D)(GLenum target, GLint level, GLint internalformat, GLsizei width,
                       GLsizei height, GLint border, GLenum format, GLenum type,
                       const void* pixels);
    void (*texParameteri)(GLenum target, GLenum pname, GLint param);
    void (*uniform1f)(GLint location, GLfloat v0);
    void (*uniformMatrix4fv)(GLint location, GLsizei count, GLboolean transpose,
                             const GLfloat* value);
    void (*useProgram)(GLuint program);
    void (*vertexAttrib4fv)(GLuint index, const GLfloat* v);
    void (*vertexAttribPointer)(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                GLsizei stride, const void* pointer);
    void (*viewport)(GLint x, GLint y, GLsizei width, GLsizei height);
};

extern Es2Api es2;  // filled by loadEs2Api, emptied by clearEs2Api; read only by the layer

using GetProcAddress = void* (*)(const char* name);

// Fills every entry by its ES name ("glDrawArrays", ...); false, naming the first that is missing.
bool loadEs2Api(GetProcAddress getProcAddress, std::string& error);
// Every entry null again, once the context they belong to is going: a late call faults at once
// instead of drawing into a dead context.
void clearEs2Api();
