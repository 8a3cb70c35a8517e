/*
 * Reads mesh files into fixed-size sets and rejects a file whose counts or indices do not fit.
 * loadMeshes finds each file through dataPath and hands it to loadMeshSet, which reads it whole
 * and passes the bytes to parseMeshSet; that walks one cursor through the blocks, readMesh taking
 * one at a time. Errors travel up as text with a false result. A set's count says how many of its
 * meshes hold data, and freeing relies on it.
 */
#include "assets/meshes.h"

#include <cstring>

#include "assets/data_dir.h"
#include "assets/file_read.h"
#include "assets/mesh_file.h"

// Static storage starts these at zero, which the first load needs: it begins by freeing the set,
// and that reads count. A MeshSet made elsewhere must have its count set before it is loaded.
MeshSet setObj1;
MeshSet setObj2;
MeshSet setObj3;
MeshSet setBla;

// Assembled byte by byte so the file's little-endian order holds on any host; compilers turn
// this into a single load.
static uint32_t readU32(const uint8_t* p) {
    // Each byte is widened before its shift, since a plain uint8_t would become a signed int and a
    // high bit shifted by 24 would land on the sign. Bytes 44, 1, 0, 0 give 44 + 256 = 300.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

static int32_t readI32(const uint8_t* p) {
    const uint32_t bits = readU32(p);
    int32_t value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

static float readF32(const uint8_t* p) {
    const uint32_t bits = readU32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

static std::string meshPrefix(const char* path, int index) {
    return std::string(path) + ": mesh " + std::to_string(index) + ": ";
}

// Reads the block at *cursor into mesh and moves *cursor past it. Every count is checked against
// the bytes left before anything is allocated, so a lying header cannot make us allocate more
// than the file itself holds.
static bool readMesh(const uint8_t** cursor, const uint8_t* end, const char* path, int index,
                     Mesh& mesh, std::string& error) {
    // A local copy, so that *cursor moves only when the whole block has been accepted.
    const uint8_t* p = *cursor;
    const size_t left = static_cast<size_t>(end - p);
    if (left < kMeshHeaderBytes) {
        error = meshPrefix(path, index) + "file ends after " + std::to_string(left) + " of the " +
                std::to_string(kMeshHeaderBytes) + " bytes of counts";
        return false;
    }
    const int32_t vertexCount = readI32(p);
    const int32_t faceCount = readI32(p + 4);
    const int32_t texCoordCount = readI32(p + 8);
    const struct {
        int32_t value;
        const char* name;
    } counts[] = {
        {vertexCount, "vertex"}, {faceCount, "face"}, {texCoordCount, "texture-coordinate"}};
    // Negative counts must go before meshBlockBytes, whose unsigned arithmetic would wrap them
    // round.
    for (const auto& c : counts) {
        if (c.value < 0) {
            error = meshPrefix(path, index) + "negative " + c.name + " count " +
                    std::to_string(c.value);
            return false;
        }
    }
    // This one comparison covers all the reads below, which check no bounds of their own. With 3
    // vertices, 1 face and 3 texture coordinates a block needs 12 + 72 + 24 + 24 = 132 bytes.
    const uint64_t blockBytes = meshBlockBytes(vertexCount, faceCount, texCoordCount);
    if (blockBytes > left) {
        error = meshPrefix(path, index) + "counts " + std::to_string(vertexCount) + ", " +
                std::to_string(faceCount) + ", " + std::to_string(texCoordCount) + " need " +
                std::to_string(blockBytes) + " bytes but the file has " + std::to_string(left) +
                " left";
        return false;
    }
    p += kMeshHeaderBytes;

    mesh.vertexCount = vertexCount;
    mesh.faceCount = faceCount;
    mesh.texCoordCount = texCoordCount;
    mesh.positions.resize(static_cast<size_t>(vertexCount));
    mesh.faces.resize(static_cast<size_t>(faceCount));
    mesh.texCoords.resize(static_cast<size_t>(texCoordCount));
    mesh.normals.resize(static_cast<size_t>(vertexCount));

    // The file stores positions as x, z, y.
    for (Vec3& v : mesh.positions) {
        v.x = readF32(p);
        v.z = readF32(p + 4);
        v.y = readF32(p + 8);
        p += kPositionBytes;
    }
    // Starting at -1 lets a mesh without faces pass with no texture coordinates at all; a largest
    // corner of 7 needs at least 8 of them.
    int32_t largestCorner = -1;
    for (int32_t f = 0; f < faceCount; ++f) {
        Face& face = mesh.faces[static_cast<size_t>(f)];
        for (int k = 0; k < 3; ++k) {
            const int32_t corner = readI32(p + 4 * k);
            // With vertexCount 0 no corner can pass, so faces without vertices are refused here.
            if (corner < 0 || corner >= vertexCount) {
                error = meshPrefix(path, index) + "face " + std::to_string(f) + " uses vertex " +
                        std::to_string(corner) + " of " + std::to_string(vertexCount);
                return false;
            }
            face.corner[k] = corner;
            if (corner > largestCorner) largestCorner = corner;
        }
        p += kFaceBytes;  // the last three ints of a face are unused
    }
    // Drawing looks texture coordinates up by vertex index.
    if (largestCorner >= texCoordCount) {
        error = meshPrefix(path, index) + "faces use vertex " + std::to_string(largestCorner) +
                " but there are only " + std::to_string(texCoordCount) + " texture coordinates";
        return false;
    }
    for (TexCoord& t : mesh.texCoords) {
        t.u = readF32(p);
        t.v = readF32(p + 4);
        p += kTexCoordBytes;
    }
    for (Vec3& n : mesh.normals) {
        n.x = readF32(p);
        n.y = readF32(p + 4);
        n.z = readF32(p + 8);
        p += kNormalBytes;
    }
    *cursor = p;
    return true;
}

bool parseMeshSet(const uint8_t* bytes, size_t size, const char* path, MeshSet& set,
                  std::string& error) {
    freeMeshSet(set);
    if (size < kMeshCountBytes) {
        error = std::string(path) + ": file is " + std::to_string(size) +
                " bytes, too short for the mesh count";
        return false;
    }
    const int32_t count = readI32(bytes);
    // The upper bound is the length of the set's meshes array, which the loop below indexes by
    // this count.
    if (count < 0 || count > kMaxMeshesPerSet) {
        error = std::string(path) + ": mesh count " + std::to_string(count) + " is outside 0 to " +
                std::to_string(kMaxMeshesPerSet);
        return false;
    }
    const uint8_t* cursor = bytes + kMeshCountBytes;
    const uint8_t* end = bytes + size;
    for (int i = 0; i < count; ++i) {
        if (!readMesh(&cursor, end, path, i, set.meshes[i], error)) {
            // A mesh that failed may be partly filled and is not yet in set.count, so freeMeshSet
            // would miss it. If mesh 2 fails, count is 2: freeMeshSet releases meshes 0 and 1, and
            // this call releases mesh 2.
            freeMesh(set.meshes[i]);
            freeMeshSet(set);
            return false;
        }
        set.count = i + 1;
    }
    // Bytes after the last block are not looked at, and a count of 0 gives a valid empty set.
    return true;
}

bool loadMeshSet(const char* path, MeshSet& set, std::string& error) {
    // parseMeshSet frees the set too, but a file that cannot be read returns before reaching it,
    // and the old meshes must not outlast that failure.
    freeMeshSet(set);
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, kMaxMeshFileBytes, bytes, error)) return false;
    return parseMeshSet(bytes.data(), bytes.size(), path, set, error);
}

// data_dir.cpp takes its list of required files from this table as well, so a name added here also
// becomes one that a kit folder must hold.
const MeshSetFile kMeshSetFiles[kMeshSetCount] = {
    {"obj3.sex", &setObj3},
    {"obj1.sex", &setObj1},
    {"obj2.sex", &setObj2},
    {"bla.sex", &setBla},
};

bool loadMeshes(std::string& error) {
    for (const MeshSetFile& f : kMeshSetFiles) {
        // The string from dataPath lives until the end of this full expression, so the pointer
        // stays valid throughout the load. Sets loaded before a failure stay filled until
        // freeMeshes or another load.
        if (!loadMeshSet(dataPath(f.name).c_str(), *f.set, error)) return false;
    }
    return true;
}

void freeMeshes() {
    freeMeshSet(setObj1);
    freeMeshSet(setObj2);
    freeMeshSet(setObj3);
    freeMeshSet(setBla);
}

void freeMeshSet(MeshSet& set) {
    // Only the first count meshes are visited; zeroing count afterwards makes a second call do
    // nothing.
    for (int i = 0; i < set.count; ++i) freeMesh(set.meshes[i]);
    set.count = 0;
}

// Swapping with an empty vector is what guarantees the storage is given back.
void freeMesh(Mesh& mesh) {
    std::vector<Face>().swap(mesh.faces);
    std::vector<Vec3>().swap(mesh.positions);
    std::vector<Vec3>().swap(mesh.normals);
    std::vector<TexCoord>().swap(mesh.texCoords);
    mesh.vertexCount = 0;
    mesh.faceCount = 0;
    mesh.texCoordCount = 0;
}
