// assets/meshes.h: the four mesh sets, read once at start-up by loadMeshes() and released by
// freeMeshes() at shutdown. loadMeshes runs on initScene's mesh reader thread, which owns the
// sets until initScene joins it; from then on the sets belong to the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kMaxMeshesPerSet = 200;

struct Vec3 {
    float x, y, z;
};

struct TexCoord {
    float u, v;
};

struct Face {
    int32_t corner[3];  // vertex indices, checked against vertexCount when the file was read
};

struct Mesh {
    int32_t vertexCount;
    int32_t faceCount;
    int32_t texCoordCount;        // at least one more than the largest vertex index a face uses
    std::vector<Vec3> positions;  // GL axes: the file's x, z, y reordered to x, y, z
    std::vector<Face> faces;
    std::vector<Vec3> normals;  // as stored in the file
    std::vector<TexCoord> texCoords;
};

struct MeshSet {
    int32_t count;  // 0..kMaxMeshesPerSet
    Mesh meshes[kMaxMeshesPerSet];
};

extern MeshSet setObj1;  // data/obj1.sex, the tower
extern MeshSet setObj2;  // data/obj2.sex, the satellites and the wire loop
extern MeshSet setObj3;  // data/obj3.sex, the mirrored object
extern MeshSet setBla;   // data/bla.sex, the face

struct MeshSetFile {
    const char* name;  // in the kit's folder
    MeshSet* set;
};
constexpr int kMeshSetCount = 4;
extern const MeshSetFile kMeshSetFiles[kMeshSetCount];  // in the order loadMeshes reads them

// Reads obj3, obj1, obj2, bla in that order; on the first bad file stops with its message.
bool loadMeshes(std::string& error);
// A rejected file leaves the set empty; error names the file, the mesh and the fault.
bool loadMeshSet(const char* path, MeshSet& set, std::string& error);
bool parseMeshSet(const uint8_t* bytes, size_t size, const char* path, MeshSet& set,
                  std::string& error);
void freeMeshes();  // obj1, obj2, obj3, bla; safe to call again
void freeMeshSet(MeshSet& set);
void freeMesh(Mesh& mesh);
