/*
 * Resolves the OpenGL ES 2 functions by name at run time and keeps them in one global table of
 * pointers. Loading pairs each ES name with the address of its field, then walks the pairs and
 * stores what the caller's lookup routine returns, stopping at the first null. The table starts
 * out all null, so loading has to succeed before anything is called through it, and clearing puts
 * it back in that state.
 */
#include "gles2/es2_api.h"

#include <cassert>
#include <iterator>

Es2Api es2;

namespace {

struct Entry {
    const char* name;
    // Address of the field inside es2, seen as a void*, so that one loop can fill fields of
    // different function types.
    void** slot;
};

// Every field of Es2Api is a function pointer of the same size as void*, which is what
// get-proc-address routines return on every platform the layer runs on.
template <typename F>
Entry entry(const char* name, F& field) {
    static_assert(sizeof(F) == sizeof(void*), "entry points must fit a data pointer");
    return {name, reinterpret_cast<void**>(&field)};
}

}  // namespace

bool loadEs2Api(GetProcAddress getProcAddress, std::string& error) {
    const Entry entries[] = {
        entry("glAttachShader", es2.attachShader),
        entry("glBindAttribLocation", es2.bindAttribLocation),
        entry("glBindBuffer", es2.bindBuffer),
        entry("glBindTexture", es2.bindTexture),
        entry("glBlendFunc", es2.blendFunc),
        entry("glBufferData", es2.bufferData),
        entry("glBufferSubData", es2.bufferSubData),
        entry("glClear", es2.clear),
        entry("glClearColor", es2.clearColor),
        entry("glClearDepthf", es2.clearDepthf),
        entry("glCompileShader", es2.compileShader),
        entry("glCreateProgram", es2.createProgram),
        entry("glCreateShader", es2.createShader),
        entry("glDeleteBuffers", es2.deleteBuffers),
        entry("glDeleteProgram", es2.deleteProgram),
        entry("glDeleteShader", es2.deleteShader),
        entry("glDepthFunc", es2.depthFunc),
        entry("glDisable", es2.disable),
        entry("glDisableVertexAttribArray", es2.disableVertexAttribArray),
        entry("glDrawArrays", es2.drawArrays),
        entry("glDrawElements", es2.drawElements),
        entry("glEnable", es2.enable),
        entry("glEnableVertexAttribArray", es2.enableVertexAttribArray),
        entry("glGenBuffers", es2.genBuffers),
        entry("glGenTextures", es2.genTextures),
        entry("glGetIntegerv", es2.getIntegerv),
        entry("glGetProgramInfoLog", es2.getProgramInfoLog),
        entry("glGetProgramiv", es2.getProgramiv),
        entry("glGetShaderInfoLog", es2.getShaderInfoLog),
        entry("glGetShaderiv", es2.getShaderiv),
        entry("glGetUniformLocation", es2.getUniformLocation),
        entry("glLinkProgram", es2.linkProgram),
        entry("glReadPixels", es2.readPixels),
        entry("glScissor", es2.scissor),
        entry("glShaderSource", es2.shaderSource),
        entry("glTexImage2D", es2.texImage2D),
        entry("glTexParameteri", es2.texParameteri),
        entry("glUniform1f", es2.uniform1f),
        entry("glUniformMatrix4fv", es2.uniformMatrix4fv),
        entry("glUseProgram", es2.useProgram),
        entry("glVertexAttrib4fv", es2.vertexAttrib4fv),
        entry("glVertexAttribPointer", es2.vertexAttribPointer),
        entry("glViewport", es2.viewport),
    };
    // Holds because the struct is nothing but pointers of one size, so its size divided by that of
    // a pointer is its field count. A field added to Es2Api needs a line in the list above.
    assert(std::size(entries) * sizeof(void*) == sizeof(Es2Api));  // no field left out
    for (const Entry& e : entries) {
        *e.slot = getProcAddress(e.name);
        // Pointers go straight into es2, so a failure leaves the earlier entries filled and this
        // one null. After false the table must not be drawn with; clearEs2Api empties it.
        if (!*e.slot) {
            error = std::string("the GLES 2 library has no ") + e.name;
            return false;
        }
    }
    return true;
}

void clearEs2Api() {
    // The empty braces value-initialise a temporary, which sets every pointer in it to null.
    es2 = Es2Api{};
}
