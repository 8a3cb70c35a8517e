// Any bytes as a mesh file: the parser must never read outside them, and whatever it accepts
// must keep the promises drawing relies on.
#include <cstdlib>

#include "assets/meshes.h"

static MeshSet set;

static void check(bool promise) {
    if (!promise) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const bool ok = parseMeshSet(data, size, "fuzz.sex", set, error);
    check(ok || (set.count == 0 && error.rfind("fuzz.sex: ", 0) == 0));
    check(set.count >= 0 && set.count <= kMaxMeshesPerSet);
    for (int i = 0; i < set.count; ++i) {
        const Mesh& m = set.meshes[i];
        check(m.positions.size() == static_cast<size_t>(m.vertexCount));
        check(m.normals.size() == static_cast<size_t>(m.vertexCount));
        check(m.faces.size() == static_cast<size_t>(m.faceCount));
        check(m.texCoords.size() == static_cast<size_t>(m.texCoordCount));
        for (const Face& f : m.faces) {
            for (int32_t corner : f.corner) {
                check(corner >= 0 && corner < m.vertexCount && corner < m.texCoordCount);
            }
        }
    }
    freeMeshSet(set);
    return 0;
}
