// GL's state that ES 2 lacks lives here: the current colour, normal and texture coordinate, the two
// matrix stacks, the GL_TEXTURE_2D enable and the client arrays. Each glBegin/glEnd pair becomes
// one glDrawArrays of the vertices it sent, appended to one stream buffer that grows as needed and
// is orphaned when full, or drawn from a buffer kept for a large batch of the same content. A
// glDrawElements keeps the corners it read in buffers of their own, keyed
// by the arrays' addresses and checked byte for byte against a copy on every later draw (see
// layer.h). One shader pair draws everything, with the product of the two matrices as a uniform.
// Blending, the depth test, clears, the viewport and textures go straight to ES.
#include "gles2/layer.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

struct Vertex {
    GLfloat position[3];
    GLfloat colour[4];
    GLfloat texCoord[2];
};

constexpr GLuint kPositionAttribute = 0;
constexpr GLuint kColourAttribute = 1;
constexpr GLuint kTexCoordAttribute = 2;

struct Matrix {
    GLfloat m[16];  // column-major, as GL keeps it
};

struct MatrixStack {
    Matrix levels[kMatrixStackDepth];
    int depth;  // 1 .. kMatrixStackDepth; levels[depth - 1] is the one in use
};

struct ClientArray {
    bool enabled;
    const uint8_t* pointer;
    GLsizei stride;  // bytes from one element to the next, never 0
};

// What a glDrawElements drew, kept in ES buffers: corner k of the client arrays is vertex k of
// vertexBuffer, and the indices are those of the call. The bytes the call read are kept too, to
// tell a later call with the same arrays whether they still hold them.
struct ResidentVertex {
    GLfloat position[3];
    GLfloat texCoord[2];
};

struct ResidentMesh {
    const uint8_t* positions;
    GLsizei positionStride;
    const uint8_t* texCoords;  // null when the array was off
    GLsizei texCoordStride;
    GLsizei count;  // indices, whole triangles
    std::vector<uint8_t> indexBytes, positionBytes, texCoordBytes;
    GLuint vertexBuffer, indexBuffer;
};

// A client that draws from ever new arrays would fill the table without end: past this many
// meshes it is emptied and refilled by the draws that follow.
constexpr size_t kMaxResidentMeshes = 4096;
// Corners of one resident mesh: ES 2's indices are 16 bits wide. A larger mesh is streamed.
constexpr size_t kMaxResidentCorners = 65536;

// A glBegin/glEnd batch of at least this many vertices in one colour (a mesh's wire loop) is
// kept by its content: the same vertices sent again draw from the kept buffer. Smaller ones
// (the screen's quads) cost less to stream than to compare.
constexpr size_t kKeptBatchVertices = 1024;
constexpr size_t kMaxKeptBatches = 64;

struct KeptBatch {
    GLenum mode;
    std::vector<ResidentVertex> vertices;
    GLuint buffer;
};

struct Program {
    GLuint id;
    GLint mvpLocation;
    bool mvpStale;  // a matrix changed since this program's mvp was set
};

struct Layer {
    GLfloat colour[4];
    GLfloat normal[3];
    GLfloat texCoord[4];
    MatrixStack modelview, projection;
    GLenum matrixMode;
    bool blend, depthTest, texture2D, scissorTest;
    GLenum blendSource, blendDestination, depthFunc;
    GLfloat clearColour[4];
    GLenum error;
    bool insideBegin;
    GLenum primitive;
    std::vector<Vertex> sent;   // since glBegin
    std::vector<Vertex> batch;  // what goes to the buffer
    ClientArray vertexArray, normalArray, texCoordArray;
    GLfloat mvp[16];  // projection times modelview, when not stale
    bool mvpStale;
    Program programs[2];                  // [0] colour alone, [1] texture times colour
    int programInUse;                     // -1 before the first draw
    GLuint stream;                        // the glBegin/glEnd vertices of the last streamed draw
    GLuint arrayBound;                    // ES's GL_ARRAY_BUFFER binding
    GLuint attributesIn;                  // the buffer the attribute pointers were set in
    bool colourArrayOn, texCoordArrayOn;  // per-vertex rather than one value for the draw
    std::unordered_map<const void*, ResidentMesh> meshes;  // by the indices' address
    std::unordered_map<uint64_t, KeptBatch> keptBatches;   // by a hash of their content
    std::vector<ResidentVertex> batchContent;              // scratch of drawKept
    LayerCounts counts;
};

Layer layer;

// GLSL ES 1.00, which WebGL 1 reads as well. GL 1.1 clamps the current colour to 0 .. 1 before
// it is interpolated; the show's fade reaches 1.0000001.
const char* const kVertexShader = R"(
attribute vec3 position;
attribute vec4 colour;
attribute vec2 texCoord;
uniform mat4 mvp;
varying vec4 vColour;
varying vec2 vTexCoord;
void main() {
    vColour = clamp(colour, 0.0, 1.0);
    vTexCoord = texCoord;
    gl_Position = mvp * vec4(position, 1.0);
}
)";

// With GL_TEXTURE_2D off, and on with the texture environment modulate (an RGB picture has
// alpha 1). Two programs rather than a uniform switch: each is then the same few operations as
// the fixed-function pipeline's own, which llvmpipe rounds the same way.
const char* const kPlainFragmentShader = R"(
precision mediump float;
varying vec4 vColour;
varying vec2 vTexCoord;
void main() {
    gl_FragColor = vColour;
}
)";

const char* const kTexturedFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D picture;
varying vec4 vColour;
varying vec2 vTexCoord;
void main() {
    gl_FragColor = texture2D(picture, vTexCoord) * vColour;
}
)";

void setError(GLenum error) {
    if (layer.error == GL_NO_ERROR) layer.error = error;
}

// GL refuses every call but the vertex attributes between glBegin and glEnd.
bool outsideBegin() {
    if (layer.insideBegin) setError(GL_INVALID_OPERATION);
    return !layer.insideBegin;
}

MatrixStack& currentStack() {
    return layer.matrixMode == GL_PROJECTION ? layer.projection : layer.modelview;
}

GLfloat* currentMatrix() {
    MatrixStack& stack = currentStack();
    return stack.levels[stack.depth - 1].m;
}

void loadIdentity(GLfloat* m) {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// out = a * b, each element summed from left to right in single precision.
void multiply(const GLfloat* a, const GLfloat* b, GLfloat* out) {
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            out[column * 4 + row] = a[row] * b[column * 4] + a[4 + row] * b[column * 4 + 1] +
                                    a[8 + row] * b[column * 4 + 2] +
                                    a[12 + row] * b[column * 4 + 3];
        }
    }
}

void matricesChanged() {
    layer.mvpStale = true;
    for (Program& program : layer.programs) program.mvpStale = true;
}

void multiplyCurrent(const GLfloat* m) {
    GLfloat* current = currentMatrix();
    GLfloat product[16];
    multiply(current, m, product);
    std::memcpy(current, product, sizeof product);
    matricesChanged();
}

bool compileShader(GLuint shader, const char* source, std::string& error) {
    es2.shaderSource(shader, 1, &source, nullptr);
    es2.compileShader(shader);
    GLint ok = 0;
    es2.getShaderiv(shader, kEsCompileStatus, &ok);
    if (ok) return true;
    GLint length = 0;
    es2.getShaderiv(shader, kEsInfoLogLength, &length);
    std::string log(static_cast<size_t>(length > 0 ? length : 1), '\0');
    es2.getShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = "the layer's shader does not compile: " + std::string(log.c_str());
    return false;
}

bool buildProgram(Program& program, const char* fragmentSource, std::string& error) {
    const GLuint vertex = es2.createShader(kEsVertexShader);
    const GLuint fragment = es2.createShader(kEsFragmentShader);
    bool ok = compileShader(vertex, kVertexShader, error) &&
              compileShader(fragment, fragmentSource, error);
    if (ok) {
        program.id = es2.createProgram();
        es2.attachShader(program.id, vertex);
        es2.attachShader(program.id, fragment);
        es2.bindAttribLocation(program.id, kPositionAttribute, "position");
        es2.bindAttribLocation(program.id, kColourAttribute, "colour");
        es2.bindAttribLocation(program.id, kTexCoordAttribute, "texCoord");
        es2.linkProgram(program.id);
        GLint linked = 0;
        es2.getProgramiv(program.id, kEsLinkStatus, &linked);
        if (!linked) {
            char log[512] = "";
            es2.getProgramInfoLog(program.id, sizeof log, nullptr, log);
            error = std::string("the layer's shaders do not link: ") + log;
            ok = false;
        }
        // The sampler stays at its initial 0: texture unit 0, the only one GL 1.1 has here.
        program.mvpLocation = es2.getUniformLocation(program.id, "mvp");
        program.mvpStale = true;
    }
    // The program keeps what it linked.
    es2.deleteShader(vertex);
    es2.deleteShader(fragment);
    return ok;
}

const GLfloat* currentMvp() {
    if (layer.mvpStale) {
        multiply(layer.projection.levels[layer.projection.depth - 1].m,
                 layer.modelview.levels[layer.modelview.depth - 1].m, layer.mvp);
        layer.mvpStale = false;
    }
    return layer.mvp;
}

void useProgram() {
    const int which = layer.texture2D ? 1 : 0;
    Program& program = layer.programs[which];
    if (layer.programInUse != which) {
        es2.useProgram(program.id);
        layer.programInUse = which;
    }
    if (program.mvpStale) {
        es2.uniformMatrix4fv(program.mvpLocation, 1, 0, currentMvp());
        program.mvpStale = false;
    }
}

void bindArrayBuffer(GLuint buffer) {
    if (layer.arrayBound == buffer) return;
    es2.bindBuffer(kEsArrayBuffer, buffer);
    layer.arrayBound = buffer;
}

void setAttributeArray(GLuint attribute, bool& on, bool wanted) {
    if (on == wanted) return;
    if (wanted) {
        es2.enableVertexAttribArray(attribute);
    } else {
        es2.disableVertexAttribArray(attribute);
    }
    on = wanted;
}

void pointAttributesAtStream() {
    bindArrayBuffer(layer.stream);
    if (layer.attributesIn != layer.stream) {
        const GLsizei stride = sizeof(Vertex);
        es2.vertexAttribPointer(kPositionAttribute, 3, GL_FLOAT, 0, stride,
                                reinterpret_cast<void*>(offsetof(Vertex, position)));
        es2.vertexAttribPointer(kColourAttribute, 4, GL_FLOAT, 0, stride,
                                reinterpret_cast<void*>(offsetof(Vertex, colour)));
        es2.vertexAttribPointer(kTexCoordAttribute, 2, GL_FLOAT, 0, stride,
                                reinterpret_cast<void*>(offsetof(Vertex, texCoord)));
        layer.attributesIn = layer.stream;
    }
    setAttributeArray(kColourAttribute, layer.colourArrayOn, true);
    setAttributeArray(kTexCoordAttribute, layer.texCoordArrayOn, true);
}

// Gives the stream buffer fresh storage holding just these vertices; they start at vertex 0.
// Appending to storage that the frame's earlier draws still read (glBufferSubData) made WebGL on
// ANGLE and SwiftShader wait for those draws, or copy and break its render pass, at every draw:
// about 25 ms a frame in scene 8's two dozen draws. Fresh storage (orphaning) never waits.
GLint streamVertices(const std::vector<Vertex>& vertices) {
    const size_t bytes = vertices.size() * sizeof(Vertex);
    bindArrayBuffer(layer.stream);
    es2.bufferData(kEsArrayBuffer, static_cast<GLsizeiptr>(bytes), vertices.data(), kEsStreamDraw);
    layer.counts.uploadBytes += bytes;
    return 0;
}

void drawStreamed(GLenum mode, const std::vector<Vertex>& vertices) {
    useProgram();
    const GLint first = streamVertices(vertices);
    pointAttributesAtStream();
    es2.drawArrays(mode, first, static_cast<GLsizei>(vertices.size()));
    ++layer.counts.drawCalls;
}

// The vertex layout of the kept buffers, with the colour and, when asked, the texture
// coordinate as one value for the whole draw.
void pointAttributesAtKept(GLuint buffer, const GLfloat* colour, bool texCoordArray) {
    bindArrayBuffer(buffer);
    if (layer.attributesIn != buffer) {
        const GLsizei stride = sizeof(ResidentVertex);
        es2.vertexAttribPointer(kPositionAttribute, 3, GL_FLOAT, 0, stride,
                                reinterpret_cast<void*>(offsetof(ResidentVertex, position)));
        es2.vertexAttribPointer(kTexCoordAttribute, 2, GL_FLOAT, 0, stride,
                                reinterpret_cast<void*>(offsetof(ResidentVertex, texCoord)));
        layer.attributesIn = buffer;
    }
    setAttributeArray(kColourAttribute, layer.colourArrayOn, false);
    es2.vertexAttrib4fv(kColourAttribute, colour);
    setAttributeArray(kTexCoordAttribute, layer.texCoordArrayOn, texCoordArray);
    if (!texCoordArray) es2.vertexAttrib4fv(kTexCoordAttribute, layer.texCoord);
}

void freeKeptBatches() {
    for (auto& entry : layer.keptBatches) es2.deleteBuffers(1, &entry.second.buffer);
    layer.keptBatches.clear();
    layer.arrayBound = layer.attributesIn = 0;
}

// FNV-1a over 32-bit words.
uint64_t hashWords(const void* data, size_t bytes, uint64_t hash) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i + 4 <= bytes; i += 4) {
        uint32_t word;
        std::memcpy(&word, p + i, 4);
        hash = (hash ^ word) * 0x100000001b3ull;
    }
    return hash;
}

// A large batch in one colour from its kept buffer, uploaded only when no batch of the same
// content was kept; false when its vertices differ in colour, for the caller to stream it.
bool drawKept(GLenum mode, const std::vector<Vertex>& vertices) {
    const GLfloat* colour = vertices[0].colour;
    std::vector<ResidentVertex>& content = layer.batchContent;
    content.resize(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        if (std::memcmp(vertices[i].colour, colour, sizeof vertices[i].colour) != 0) return false;
        std::memcpy(content[i].position, vertices[i].position, sizeof content[i].position);
        std::memcpy(content[i].texCoord, vertices[i].texCoord, sizeof content[i].texCoord);
    }
    const size_t bytes = content.size() * sizeof(ResidentVertex);
    const uint64_t key = hashWords(content.data(), bytes, 0xcbf29ce484222325ull ^ mode);
    auto found = layer.keptBatches.find(key);
    const bool same = found != layer.keptBatches.end() && found->second.mode == mode &&
                      found->second.vertices.size() == content.size() &&
                      std::memcmp(found->second.vertices.data(), content.data(), bytes) == 0;
    if (!same) {
        if (found == layer.keptBatches.end()) {
            if (layer.keptBatches.size() >= kMaxKeptBatches) freeKeptBatches();
            found = layer.keptBatches.emplace(key, KeptBatch{mode, {}, 0}).first;
            es2.genBuffers(1, &found->second.buffer);
        }
        KeptBatch& batch = found->second;
        batch.mode = mode;
        batch.vertices = content;
        bindArrayBuffer(batch.buffer);
        es2.bufferData(kEsArrayBuffer, static_cast<GLsizeiptr>(bytes), content.data(),
                       kEsStaticDraw);
        layer.counts.uploadBytes += bytes;
    }
    useProgram();
    pointAttributesAtKept(found->second.buffer, colour, true);
    es2.drawArrays(mode, 0, static_cast<GLsizei>(content.size()));
    ++layer.counts.drawCalls;
    return true;
}

void draw(GLenum mode, const std::vector<Vertex>& vertices) {
    if (vertices.empty()) return;
    if (vertices.size() >= kKeptBatchVertices && drawKept(mode, vertices)) return;
    drawStreamed(mode, vertices);
}

void freeResidentMeshes() {
    for (auto& entry : layer.meshes) {
        const GLuint buffers[2] = {entry.second.vertexBuffer, entry.second.indexBuffer};
        es2.deleteBuffers(2, buffers);
    }
    layer.meshes.clear();
    layer.arrayBound = layer.attributesIn = 0;
}

// Bytes from the first of `count` elements of `stride` bytes to the end of the last one's
// `element` bytes: what a draw reads of a client array.
size_t spanBytes(size_t count, GLsizei stride, size_t element) {
    return count == 0 ? 0 : (count - 1) * static_cast<size_t>(stride) + element;
}

bool sameBytes(const std::vector<uint8_t>& kept, const uint8_t* now) {
    return kept.empty() || std::memcmp(kept.data(), now, kept.size()) == 0;
}

// Whether the mesh kept for these indices was made from exactly what the arrays hold now.
bool stillHolds(const ResidentMesh& mesh, GLsizei count, const uint8_t* indices) {
    const ClientArray& positions = layer.vertexArray;
    const ClientArray& texCoords = layer.texCoordArray;
    const uint8_t* texCoordPointer = texCoords.enabled ? texCoords.pointer : nullptr;
    return mesh.count == count && mesh.positions == positions.pointer &&
           mesh.positionStride == positions.stride && mesh.texCoords == texCoordPointer &&
           (!texCoordPointer || mesh.texCoordStride == texCoords.stride) &&
           sameBytes(mesh.indexBytes, indices) &&
           sameBytes(mesh.positionBytes, positions.pointer) &&
           (!texCoordPointer || sameBytes(mesh.texCoordBytes, texCoordPointer));
}

// Reads the corners the indices use from the client arrays into the mesh's buffers; false when
// the mesh has more corners than 16-bit indices reach.
bool makeResident(ResidentMesh& mesh, GLsizei count, const uint8_t* indices) {
    const GLuint* index = reinterpret_cast<const GLuint*>(indices);
    GLuint largest = 0;
    for (GLsizei i = 0; i < count; ++i) largest = index[i] > largest ? index[i] : largest;
    const size_t corners = static_cast<size_t>(largest) + 1;
    if (corners > kMaxResidentCorners) return false;
    const ClientArray& positions = layer.vertexArray;
    const ClientArray& texCoords = layer.texCoordArray;
    mesh.positions = positions.pointer;
    mesh.positionStride = positions.stride;
    mesh.texCoords = texCoords.enabled ? texCoords.pointer : nullptr;
    mesh.texCoordStride = texCoords.stride;
    mesh.count = count;
    mesh.indexBytes.assign(indices, indices + static_cast<size_t>(count) * sizeof(GLuint));
    const size_t positionSpan = spanBytes(corners, positions.stride, 3 * sizeof(GLfloat));
    mesh.positionBytes.assign(positions.pointer, positions.pointer + positionSpan);
    mesh.texCoordBytes.clear();
    if (mesh.texCoords) {
        const size_t texCoordSpan = spanBytes(corners, texCoords.stride, 2 * sizeof(GLfloat));
        mesh.texCoordBytes.assign(mesh.texCoords, mesh.texCoords + texCoordSpan);
    }
    std::vector<ResidentVertex> vertices(corners, ResidentVertex{});
    for (size_t k = 0; k < corners; ++k) {
        std::memcpy(vertices[k].position, positions.pointer + k * positions.stride,
                    sizeof vertices[k].position);
        if (mesh.texCoords) {
            std::memcpy(vertices[k].texCoord, mesh.texCoords + k * texCoords.stride,
                        sizeof vertices[k].texCoord);
        }
    }
    std::vector<uint16_t> shortIndices(index, index + count);
    if (!mesh.vertexBuffer) {
        GLuint buffers[2];
        es2.genBuffers(2, buffers);
        mesh.vertexBuffer = buffers[0];
        mesh.indexBuffer = buffers[1];
    }
    bindArrayBuffer(mesh.vertexBuffer);
    const size_t vertexBytes = vertices.size() * sizeof(ResidentVertex);
    es2.bufferData(kEsArrayBuffer, static_cast<GLsizeiptr>(vertexBytes), vertices.data(),
                   kEsStaticDraw);
    const size_t indexBytes = shortIndices.size() * sizeof(uint16_t);
    es2.bindBuffer(kEsElementArrayBuffer, mesh.indexBuffer);
    es2.bufferData(kEsElementArrayBuffer, static_cast<GLsizeiptr>(indexBytes), shortIndices.data(),
                   kEsStaticDraw);
    layer.counts.uploadBytes += vertexBytes + indexBytes;
    if (layer.attributesIn == mesh.vertexBuffer) layer.attributesIn = 0;
    return true;
}

// The resident draw of glDrawElements: false when the mesh cannot be kept, for the caller to
// stream it instead. The current colour, and the current texture coordinate when that array is
// off, are one value for the whole draw, as GL applies them.
bool drawResident(GLsizei count, const void* indices) {
    const uint8_t* bytes = static_cast<const uint8_t*>(indices);
    auto found = layer.meshes.find(indices);
    if (found == layer.meshes.end()) {
        if (layer.meshes.size() >= kMaxResidentMeshes) freeResidentMeshes();
        found = layer.meshes.emplace(indices, ResidentMesh{}).first;
    }
    ResidentMesh& mesh = found->second;
    if ((!mesh.vertexBuffer || !stillHolds(mesh, count, bytes)) &&
        !makeResident(mesh, count, bytes)) {
        if (mesh.vertexBuffer) {
            const GLuint buffers[2] = {mesh.vertexBuffer, mesh.indexBuffer};
            es2.deleteBuffers(2, buffers);
            if (layer.arrayBound == mesh.vertexBuffer) layer.arrayBound = 0;
            if (layer.attributesIn == mesh.vertexBuffer) layer.attributesIn = 0;
        }
        layer.meshes.erase(found);
        return false;
    }
    useProgram();
    pointAttributesAtKept(mesh.vertexBuffer, layer.colour, mesh.texCoords != nullptr);
    es2.bindBuffer(kEsElementArrayBuffer, mesh.indexBuffer);
    es2.drawElements(GL_TRIANGLES, count, kEsUnsignedShort, nullptr);
    ++layer.counts.drawCalls;
    return true;
}

Vertex currentVertex(GLfloat x, GLfloat y, GLfloat z) {
    return {{x, y, z},
            {layer.colour[0], layer.colour[1], layer.colour[2], layer.colour[3]},
            {layer.texCoord[0], layer.texCoord[1]}};
}

// Whether a corner lies outside the view volume, -w .. w on every axis of clip space.
bool outsideView(const GLfloat* mvp, const GLfloat* p) {
    GLfloat clip[4];
    for (int row = 0; row < 4; ++row) {
        clip[row] = mvp[row] * p[0] + mvp[4 + row] * p[1] + mvp[8 + row] * p[2] + mvp[12 + row];
    }
    const GLfloat w = clip[3];
    return clip[0] < -w || clip[0] > w || clip[1] < -w || clip[1] > w || clip[2] < -w ||
           clip[2] > w;
}

// Two triangles per quad a b c d, split along the diagonal GL 1.1 on Mesa splits it: a b c and
// a c d when every corner of the draw lies in the view, a b d and b c d when it has to be clipped.
// The diagonal decides how the texture runs across a quad that is not a parallelogram (the
// swirls' are not).
void quadsToTriangles(const std::vector<Vertex>& quads, std::vector<Vertex>& triangles) {
    triangles.clear();
    const size_t count = quads.size() / 4 * 4;
    const GLfloat* mvp = currentMvp();
    bool clipped = false;
    for (size_t i = 0; i < count && !clipped; ++i) clipped = outsideView(mvp, quads[i].position);
    for (size_t q = 0; q < count; q += 4) {
        const Vertex* v = &quads[q];
        if (clipped) {
            triangles.insert(triangles.end(), {v[0], v[1], v[3], v[1], v[2], v[3]});
        } else {
            triangles.insert(triangles.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
        }
    }
}

}  // namespace

bool startGles2Layer(GetProcAddress getProcAddress, std::string& error) {
    if (!loadEs2Api(getProcAddress, error)) return false;
    layer.insideBegin = false;
    layer.sent.clear();
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::memcpy(layer.colour, white, sizeof white);
    layer.normal[0] = layer.normal[1] = 0.0f;
    layer.normal[2] = 1.0f;
    layer.texCoord[0] = layer.texCoord[1] = layer.texCoord[2] = 0.0f;
    layer.texCoord[3] = 1.0f;
    layer.modelview.depth = layer.projection.depth = 1;
    loadIdentity(layer.modelview.levels[0].m);
    loadIdentity(layer.projection.levels[0].m);
    layer.matrixMode = GL_MODELVIEW;
    layer.mvpStale =
        true;  // a draw before any matrix call uses the identities, not a stale product
    layer.blend = layer.depthTest = layer.texture2D = layer.scissorTest = false;
    std::memset(layer.clearColour, 0, sizeof layer.clearColour);
    layer.blendSource = GL_ONE;
    layer.blendDestination = GL_ZERO;
    layer.depthFunc = GL_LESS;
    layer.error = GL_NO_ERROR;
    layer.vertexArray = layer.normalArray = layer.texCoordArray = {false, nullptr, 0};
    layer.programInUse = -1;
    if (!buildProgram(layer.programs[0], kPlainFragmentShader, error) ||
        !buildProgram(layer.programs[1], kTexturedFragmentShader, error)) {
        return false;
    }
    layer.counts = LayerCounts{};
    es2.genBuffers(1, &layer.stream);
    es2.bindBuffer(kEsArrayBuffer, layer.stream);
    layer.arrayBound = layer.stream;
    layer.attributesIn = 0;
    es2.enableVertexAttribArray(kPositionAttribute);
    es2.enableVertexAttribArray(kColourAttribute);
    es2.enableVertexAttribArray(kTexCoordAttribute);
    layer.colourArrayOn = layer.texCoordArrayOn = true;
    pointAttributesAtStream();
    return true;
}

void stopGles2Layer() {
    if (es2.deleteBuffers) {
        freeResidentMeshes();
        freeKeptBatches();
    }
    if (layer.stream) es2.deleteBuffers(1, &layer.stream);
    for (Program& program : layer.programs) {
        if (program.id) es2.deleteProgram(program.id);
        program.id = 0;
    }
    layer.stream = 0;
    std::vector<Vertex>().swap(layer.sent);
    std::vector<Vertex>().swap(layer.batch);
    clearEs2Api();
}

void multiplyCurrentMatrix(const GLfloat (&m)[16]) {
    if (outsideBegin()) multiplyCurrent(m);
}

void readLayerCounts(LayerCounts& counts) {
    counts = layer.counts;
}

void readLayerState(LayerState& state) {
    std::memcpy(state.colour, layer.colour, sizeof state.colour);
    std::memcpy(state.normal, layer.normal, sizeof state.normal);
    std::memcpy(state.texCoord, layer.texCoord, sizeof state.texCoord);
    std::memcpy(state.modelview, layer.modelview.levels[layer.modelview.depth - 1].m,
                sizeof state.modelview);
    std::memcpy(state.projection, layer.projection.levels[layer.projection.depth - 1].m,
                sizeof state.projection);
    state.modelviewDepth = layer.modelview.depth;
    state.projectionDepth = layer.projection.depth;
    state.matrixMode = layer.matrixMode;
    state.blend = layer.blend;
    state.depthTest = layer.depthTest;
    state.texture2D = layer.texture2D;
    state.blendSource = layer.blendSource;
    state.blendDestination = layer.blendDestination;
    state.depthFunc = layer.depthFunc;
    state.error = layer.error;
    layer.error = GL_NO_ERROR;
}

void glBegin(GLenum mode) {
    if (!outsideBegin()) return;
    if (mode != GL_QUADS && mode != GL_TRIANGLES && mode != GL_LINE_LOOP) {
        setError(GL_INVALID_ENUM);
        return;
    }
    layer.insideBegin = true;
    layer.primitive = mode;
    layer.sent.clear();
}

void glEnd() {
    if (!layer.insideBegin) {
        setError(GL_INVALID_OPERATION);
        return;
    }
    layer.insideBegin = false;
    std::vector<Vertex>& sent = layer.sent;
    switch (layer.primitive) {
        case GL_QUADS:
            quadsToTriangles(sent, layer.batch);
            draw(GL_TRIANGLES, layer.batch);
            break;
        case GL_TRIANGLES:
            sent.resize(sent.size() / 3 * 3);  // an unfinished triangle is not drawn
            draw(GL_TRIANGLES, sent);
            break;
        default:
            if (sent.size() >= 2) draw(GL_LINE_LOOP, sent);
            break;
    }
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    // Outside glBegin/glEnd a vertex has no effect.
    if (layer.insideBegin) layer.sent.push_back(currentVertex(x, y, z));
}

void glVertex3fv(const GLfloat* v) {
    glVertex3f(v[0], v[1], v[2]);
}

void glColor3f(GLfloat red, GLfloat green, GLfloat blue) {
    glColor4f(red, green, blue, 1.0f);
}

void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    layer.colour[0] = red;
    layer.colour[1] = green;
    layer.colour[2] = blue;
    layer.colour[3] = alpha;
}

void glNormal3fv(const GLfloat* v) {
    // Kept for what GL reports: lighting is off, so no normal changes a pixel.
    std::memcpy(layer.normal, v, sizeof layer.normal);
}

void glTexCoord2f(GLfloat s, GLfloat t) {
    layer.texCoord[0] = s;
    layer.texCoord[1] = t;
    layer.texCoord[2] = 0.0f;
    layer.texCoord[3] = 1.0f;
}

void glTexCoord2fv(const GLfloat* v) {
    glTexCoord2f(v[0], v[1]);
}

static ClientArray* clientArray(GLenum array) {
    switch (array) {
        case GL_VERTEX_ARRAY:
            return &layer.vertexArray;
        case GL_NORMAL_ARRAY:
            return &layer.normalArray;
        case GL_TEXTURE_COORD_ARRAY:
            return &layer.texCoordArray;
        default:
            setError(GL_INVALID_ENUM);
            return nullptr;
    }
}

void glEnableClientState(GLenum array) {
    if (ClientArray* a = clientArray(array)) a->enabled = true;
}

void glDisableClientState(GLenum array) {
    if (ClientArray* a = clientArray(array)) a->enabled = false;
}

static void setClientPointer(ClientArray& array, GLint size, GLenum type, GLsizei stride,
                             const GLvoid* pointer) {
    if (type != GL_FLOAT) {
        setError(GL_INVALID_ENUM);
        return;
    }
    if (stride < 0) {
        setError(GL_INVALID_VALUE);
        return;
    }
    array.pointer = static_cast<const uint8_t*>(pointer);
    array.stride = stride ? stride : static_cast<GLsizei>(size * sizeof(GLfloat));
}

void glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    assert(size == 3);
    setClientPointer(layer.vertexArray, size, type, stride, pointer);
}

void glNormalPointer(GLenum type, GLsizei stride, const GLvoid* pointer) {
    setClientPointer(layer.normalArray, 3, type, stride, pointer);
}

void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    assert(size == 2);
    setClientPointer(layer.texCoordArray, size, type, stride, pointer);
}

// The corners are GL's: what the client arrays hold at the call (a mesh kept from an earlier call
// is checked against them), with the current colour for all; the current attributes stay as they
// were. A mesh too large to keep is read into the stream instead.
void glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices) {
    if (!outsideBegin()) return;
    if (mode != GL_TRIANGLES || type != GL_UNSIGNED_INT) {
        setError(GL_INVALID_ENUM);
        return;
    }
    if (count < 0) {
        setError(GL_INVALID_VALUE);
        return;
    }
    if (!layer.vertexArray.enabled) return;  // GL draws nothing without positions
    if (count / 3 == 0 || drawResident(count / 3 * 3, indices)) return;
    const GLuint* index = static_cast<const GLuint*>(indices);
    std::vector<Vertex>& batch = layer.batch;
    batch.resize(static_cast<size_t>(count / 3 * 3));
    const ClientArray& positions = layer.vertexArray;
    const ClientArray& texCoords = layer.texCoordArray;
    for (size_t i = 0; i < batch.size(); ++i) {
        Vertex& v = batch[i];
        const size_t corner = index[i];
        std::memcpy(v.position, positions.pointer + corner * positions.stride, sizeof v.position);
        std::memcpy(v.colour, layer.colour, sizeof v.colour);
        if (texCoords.enabled) {
            std::memcpy(v.texCoord, texCoords.pointer + corner * texCoords.stride,
                        sizeof v.texCoord);
        } else {
            v.texCoord[0] = layer.texCoord[0];
            v.texCoord[1] = layer.texCoord[1];
        }
    }
    draw(GL_TRIANGLES, batch);
}

void glMatrixMode(GLenum mode) {
    if (!outsideBegin()) return;
    if (mode != GL_MODELVIEW && mode != GL_PROJECTION) {
        setError(GL_INVALID_ENUM);
        return;
    }
    layer.matrixMode = mode;
}

void glLoadIdentity() {
    if (!outsideBegin()) return;
    loadIdentity(currentMatrix());
    matricesChanged();
}

void glLoadMatrixf(const GLfloat* m) {
    if (!outsideBegin()) return;
    std::memcpy(currentMatrix(), m, 16 * sizeof(GLfloat));
    matricesChanged();
}

void glPushMatrix() {
    if (!outsideBegin()) return;
    MatrixStack& stack = currentStack();
    if (stack.depth == kMatrixStackDepth) {
        setError(GL_STACK_OVERFLOW);
        return;
    }
    stack.levels[stack.depth] = stack.levels[stack.depth - 1];
    ++stack.depth;
}

void glPopMatrix() {
    if (!outsideBegin()) return;
    MatrixStack& stack = currentStack();
    if (stack.depth == 1) {
        setError(GL_STACK_UNDERFLOW);
        return;
    }
    --stack.depth;
    matricesChanged();
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    if (!outsideBegin()) return;
    GLfloat* m = currentMatrix();
    for (int row = 0; row < 4; ++row) {
        m[12 + row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
    }
    matricesChanged();
}

void glScalef(GLfloat x, GLfloat y, GLfloat z) {
    if (!outsideBegin()) return;
    GLfloat* m = currentMatrix();
    for (int row = 0; row < 4; ++row) {
        m[row] *= x;
        m[4 + row] *= y;
        m[8 + row] *= z;
    }
    matricesChanged();
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    if (!outsideBegin()) return;
    // Degrees to radians in double, then the sine and cosine in single precision, as Mesa does:
    // any other rounding moves the corners of the show's small triangles.
    const GLfloat radians = static_cast<GLfloat>(static_cast<double>(angle) * M_PI / 180.0);
    const GLfloat s = std::sin(radians);
    const GLfloat c = std::cos(radians);
    GLfloat r[16];
    loadIdentity(r);
    // About one axis the matrix is built from c and s alone, with exact ones and zeros.
    if (y == 0.0f && z == 0.0f && x != 0.0f) {
        const GLfloat sx = x < 0.0f ? -s : s;
        r[5] = c;
        r[6] = sx;
        r[9] = -sx;
        r[10] = c;
    } else if (x == 0.0f && z == 0.0f && y != 0.0f) {
        const GLfloat sy = y < 0.0f ? -s : s;
        r[0] = c;
        r[2] = -sy;
        r[8] = sy;
        r[10] = c;
    } else if (x == 0.0f && y == 0.0f && z != 0.0f) {
        const GLfloat sz = z < 0.0f ? -s : s;
        r[0] = c;
        r[1] = sz;
        r[4] = -sz;
        r[5] = c;
    } else {
        const GLfloat length = std::sqrt(x * x + y * y + z * z);
        if (length <= 1.0e-4f) return;  // no axis: GL leaves the matrix alone
        x /= length;
        y /= length;
        z /= length;
        const GLfloat k = 1.0f - c;
        r[0] = x * x * k + c;
        r[1] = y * x * k + z * s;
        r[2] = x * z * k - y * s;
        r[4] = x * y * k - z * s;
        r[5] = y * y * k + c;
        r[6] = y * z * k + x * s;
        r[8] = x * z * k + y * s;
        r[9] = y * z * k - x * s;
        r[10] = z * z * k + c;
    }
    multiplyCurrent(r);
}

// GL_TEXTURE_2D is the layer's own (it picks the program); the others are ES's too, kept here
// for what GL reports.
static void setCapability(GLenum cap, bool on) {
    if (!outsideBegin()) return;
    switch (cap) {
        case GL_TEXTURE_2D:
            layer.texture2D = on;
            return;
        case GL_BLEND:
            layer.blend = on;
            break;
        case GL_DEPTH_TEST:
            layer.depthTest = on;
            break;
        case GL_SCISSOR_TEST:
            layer.scissorTest = on;
            break;
        default:
            setError(GL_INVALID_ENUM);
            return;
    }
    if (on) {
        es2.enable(cap);
    } else {
        es2.disable(cap);
    }
}

void glEnable(GLenum cap) {
    setCapability(cap, true);
}

void glDisable(GLenum cap) {
    setCapability(cap, false);
}

void glBlendFunc(GLenum sfactor, GLenum dfactor) {
    if (!outsideBegin()) return;
    layer.blendSource = sfactor;
    layer.blendDestination = dfactor;
    es2.blendFunc(sfactor, dfactor);
}

void glDepthFunc(GLenum func) {
    if (!outsideBegin()) return;
    layer.depthFunc = func;
    es2.depthFunc(func);
}

void glShadeModel(GLenum mode) {
    // Smooth is the only shading ES 2 interpolates.
    if (outsideBegin() && mode != GL_SMOOTH) setError(GL_INVALID_ENUM);
}

void glClear(GLbitfield mask) {
    if (outsideBegin()) es2.clear(mask);
}

void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) {
    if (!outsideBegin()) return;
    // Clamped to 0 .. 1, as GL keeps it.
    const GLfloat colour[4] = {red, green, blue, alpha};
    for (int i = 0; i < 4; ++i) {
        layer.clearColour[i] = colour[i] < 0.0f ? 0.0f : colour[i] > 1.0f ? 1.0f : colour[i];
    }
    es2.clearColor(red, green, blue, alpha);
}

void glClearDepth(GLclampd depth) {
    if (outsideBegin()) es2.clearDepthf(static_cast<GLfloat>(depth));
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (outsideBegin()) es2.viewport(x, y, width, height);
}

void glScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (outsideBegin()) es2.scissor(x, y, width, height);
}

void glGetIntegerv(GLenum pname, GLint* params) {
    if (!outsideBegin()) return;
    switch (pname) {
        case GL_MATRIX_MODE:
            *params = static_cast<GLint>(layer.matrixMode);
            return;
        case GL_BLEND_SRC:
            *params = static_cast<GLint>(layer.blendSource);
            return;
        case GL_BLEND_DST:
            *params = static_cast<GLint>(layer.blendDestination);
            return;
        default:
            es2.getIntegerv(pname, params);
    }
}

void glGetFloatv(GLenum pname, GLfloat* params) {
    if (!outsideBegin()) return;
    switch (pname) {
        case GL_CURRENT_COLOR:
            std::memcpy(params, layer.colour, sizeof layer.colour);
            return;
        case GL_CURRENT_NORMAL:
            std::memcpy(params, layer.normal, sizeof layer.normal);
            return;
        case GL_CURRENT_TEXTURE_COORDS:
            std::memcpy(params, layer.texCoord, sizeof layer.texCoord);
            return;
        case GL_COLOR_CLEAR_VALUE:
            std::memcpy(params, layer.clearColour, sizeof layer.clearColour);
            return;
        case GL_MODELVIEW_MATRIX:
            std::memcpy(params, layer.modelview.levels[layer.modelview.depth - 1].m,
                        16 * sizeof(GLfloat));
            return;
        case GL_PROJECTION_MATRIX:
            std::memcpy(params, layer.projection.levels[layer.projection.depth - 1].m,
                        16 * sizeof(GLfloat));
            return;
        default:
            setError(GL_INVALID_ENUM);
    }
}

GLboolean glIsEnabled(GLenum cap) {
    if (!outsideBegin()) return GL_FALSE;
    switch (cap) {
        case GL_TEXTURE_2D:
            return layer.texture2D ? GL_TRUE : GL_FALSE;
        case GL_BLEND:
            return layer.blend ? GL_TRUE : GL_FALSE;
        case GL_DEPTH_TEST:
            return layer.depthTest ? GL_TRUE : GL_FALSE;
        case GL_SCISSOR_TEST:
            return layer.scissorTest ? GL_TRUE : GL_FALSE;
        default:
            setError(GL_INVALID_ENUM);
            return GL_FALSE;
    }
}

void glGenTextures(GLsizei n, GLuint* textures) {
    if (outsideBegin()) es2.genTextures(n, textures);
}

void glBindTexture(GLenum target, GLuint texture) {
    if (outsideBegin()) es2.bindTexture(target, texture);
}

void glTexParameteri(GLenum target, GLenum pname, GLint param) {
    if (outsideBegin()) es2.texParameteri(target, pname, param);
}

void glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,
                  GLint border, GLenum format, GLenum type, const GLvoid* pixels) {
    if (!outsideBegin()) return;
    // GL 1.1's "3 components" is ES's GL_RGB, which ES also wants as the internal format.
    if ((internalformat != 3 && internalformat != static_cast<GLint>(GL_RGB)) || format != GL_RGB ||
        type != GL_UNSIGNED_BYTE) {
        setError(GL_INVALID_ENUM);
        return;
    }
    es2.texImage2D(target, level, static_cast<GLint>(GL_RGB), width, height, border, GL_RGB, type,
                   pixels);
    if (pixels && width > 0 && height > 0) {
        layer.counts.uploadBytes += static_cast<uint64_t>(width) * height * 3;
    }
}

// ES reads RGBA bytes; the rows GL 1.1 gives here are RGB, padded to the default alignment of 4.
void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                  GLvoid* pixels) {
    if (!outsideBegin()) return;
    if (format != GL_RGB || type != GL_UNSIGNED_BYTE) {
        setError(GL_INVALID_ENUM);
        return;
    }
    if (width <= 0 || height <= 0) return;
    static std::vector<uint8_t> rgba;
    rgba.resize(static_cast<size_t>(width) * height * 4);
    es2.readPixels(x, y, width, height, kEsRgba, GL_UNSIGNED_BYTE, rgba.data());
    const size_t row = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    uint8_t* out = static_cast<uint8_t*>(pixels);
    for (GLsizei r = 0; r < height; ++r) {
        const uint8_t* in = rgba.data() + static_cast<size_t>(r) * width * 4;
        uint8_t* line = out + static_cast<size_t>(r) * row;
        for (GLsizei p = 0; p < width; ++p) std::memcpy(line + 3 * p, in + 4 * p, 3);
    }
}
