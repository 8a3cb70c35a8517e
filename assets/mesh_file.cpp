/*
 * Turns meshes into the bytes that parseMeshSet reads back: the caller appends the mesh count
 * once, then that many blocks, to one growing vector.
 */
#include "assets/mesh_file.h"

#include <cassert>
#include <cstring>

// Bytes are put in one by one, so the file is little-endian whatever the host's order.
static void appendInt(std::vector<uint8_t>& out, int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    // Lowest byte first: 258 goes out as 2, 1, 0, 0.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(bits >> shift));
}

static void appendFloat(std::vector<uint8_t>& out, float value) {
    int32_t bits;
    // memcpy keeps the float's bit pattern; a cast would convert the value, making 1.5 into 1.
    std::memcpy(&bits, &value, sizeof bits);
    appendInt(out, bits);
}

static void appendTriple(std::vector<uint8_t>& out, float a, float b, float c) {
    appendFloat(out, a);
    appendFloat(out, b);
    appendFloat(out, c);
}

void appendMeshCount(std::vector<uint8_t>& out, int32_t count) {
    appendInt(out, count);
}

void appendMeshBlock(std::vector<uint8_t>& out, const Mesh& mesh,
                     const std::vector<std::array<int32_t, 3>>& unused) {
    // The counts are written from the fields but the loops run over the vectors, so a size that
    // differs would shift what follows it in the block.
    assert(mesh.positions.size() == static_cast<size_t>(mesh.vertexCount));
    assert(mesh.normals.size() == static_cast<size_t>(mesh.vertexCount));
    assert(mesh.faces.size() == static_cast<size_t>(mesh.faceCount));
    assert(mesh.texCoords.size() == static_cast<size_t>(mesh.texCoordCount));
    assert(unused.size() == static_cast<size_t>(mesh.faceCount));

    appendInt(out, mesh.vertexCount);
    appendInt(out, mesh.faceCount);
    appendInt(out, mesh.texCoordCount);
    // y and z trade places here and readMesh trades them back; normals go out unswapped.
    for (const Vec3& p : mesh.positions) appendTriple(out, p.x, p.z, p.y);
    for (size_t f = 0; f < mesh.faces.size(); ++f) {
        for (int32_t corner : mesh.faces[f].corner) appendInt(out, corner);
        for (int32_t value : unused[f]) appendInt(out, value);
    }
    for (const TexCoord& t : mesh.texCoords) {
        appendFloat(out, t.u);
        appendFloat(out, t.v);
    }
    for (const Vec3& n : mesh.normals) appendTriple(out, n.x, n.y, n.z);
}
