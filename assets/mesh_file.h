// assets/mesh_file.h: the byte layout of a mesh file, shared by the reader and the generator.
// Little-endian throughout: int32 mesh count, then that many blocks of
// V, F, T (int32), V positions (x, z, y float32), F faces (six int32: three corners, three unused),
// T texture coordinates (u, v float32), V normals (x, y, z float32).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "assets/meshes.h"

constexpr size_t kMeshCountBytes = 4;
constexpr size_t kMeshHeaderBytes = 12;
constexpr size_t kPositionBytes = 12;
constexpr size_t kFaceBytes = 24;
constexpr size_t kTexCoordBytes = 8;
constexpr size_t kNormalBytes = 12;

// Bytes of one block with these counts; 64-bit so that no int32 counts can overflow it.
constexpr uint64_t meshBlockBytes(int64_t vertices, int64_t faces, int64_t texCoords) {
    return kMeshHeaderBytes + (kPositionBytes + kNormalBytes) * vertices + kFaceBytes * faces +
           kTexCoordBytes * texCoords;
}

void appendMeshCount(std::vector<uint8_t>& out, int32_t count);
// Writes mesh in the file's order (positions back to x, z, y); unused[f] fills face f's three
// unused ints, and must have faceCount entries.
void appendMeshBlock(std::vector<uint8_t>& out, const Mesh& mesh,
                     const std::vector<std::array<int32_t, 3>>& unused);
