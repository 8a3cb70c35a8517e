// Sets no state of its own: colour, texture, blending, depth and matrices are the caller's.
// Leaves behind only the current normal and texture coordinate of the last corner that
// drawMeshSolid sent; drawMeshWire sends neither, so its lines take those.
#include "render/mesh_draw.h"

#include <GL/gl.h>

#include <cassert>

// The arrays are walked as flat runs of floats and indices; an empty mesh has null data.
static_assert(sizeof(Vec3) == 3 * sizeof(GLfloat), "Vec3 must be three packed floats");
static_assert(sizeof(TexCoord) == 2 * sizeof(GLfloat), "TexCoord must be two packed floats");
static_assert(sizeof(Face) == 3 * sizeof(int32_t), "Face must be three packed indices");

bool meshDrawsOn = true;

void drawMeshSolid(const Mesh& mesh) {
    assert(mesh.faceCount >= 0 && static_cast<size_t>(mesh.faceCount) <= mesh.faces.size());
    if (mesh.faceCount == 0) return;
    const GLfloat* positions = reinterpret_cast<const GLfloat*>(mesh.positions.data());
    const GLfloat* normals = reinterpret_cast<const GLfloat*>(mesh.normals.data());
    const GLfloat* texCoords = reinterpret_cast<const GLfloat*>(mesh.texCoords.data());
    const GLuint* corners = reinterpret_cast<const GLuint*>(mesh.faces.data());
    // The same triangles, corner by corner, as a glBegin loop would send them, but handed to GL
    // in one call: every corner is read again from the arrays on every draw; nothing is cached.
    // Indices were range-checked when the file was read (each below vertexCount and below
    // texCoordCount); no check here.
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions);
    glNormalPointer(GL_FLOAT, 0, normals);
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
    if (meshDrawsOn) glDrawElements(GL_TRIANGLES, 3 * mesh.faceCount, GL_UNSIGNED_INT, corners);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    // An array draw leaves the current normal and texture coordinate undefined; the wire loop
    // drawn next takes them, so they are the last corner's, as a glBegin loop would leave them.
    const size_t last = corners[3 * static_cast<size_t>(mesh.faceCount) - 1];
    glNormal3fv(normals + 3 * last);
    glTexCoord2fv(texCoords + 2 * last);
}

void drawMeshWire(const Mesh& mesh) {
    assert(mesh.faceCount >= 0 && static_cast<size_t>(mesh.faceCount) <= mesh.faces.size());
    if (!meshDrawsOn) return;  // the loop's vertices leave no state behind
    const GLfloat* positions = reinterpret_cast<const GLfloat*>(mesh.positions.data());
    const int32_t* corner = reinterpret_cast<const int32_t*>(mesh.faces.data());
    const int32_t* end = corner + 3 * static_cast<size_t>(mesh.faceCount);
    // One loop for the whole mesh: each face's last corner joins the next face's first, and
    // the last face's last corner closes back to the first face's first.
    glBegin(GL_LINE_LOOP);
    // Indices were range-checked when the file was read; no check here.
    for (; corner != end; ++corner) glVertex3fv(positions + 3 * static_cast<size_t>(*corner));
    glEnd();
}

void drawMeshSetSolid(const MeshSet& set) {
    assert(set.count >= 0 && set.count <= kMaxMeshesPerSet);
    for (int m = 0; m < set.count; ++m) drawMeshSolid(set.meshes[m]);
}

void drawMeshSetWire(const MeshSet& set) {
    assert(set.count >= 0 && set.count <= kMaxMeshesPerSet);
    for (int m = 0; m < set.count; ++m) drawMeshWire(set.meshes[m]);
}
