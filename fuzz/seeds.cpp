// fuzz_seeds DIR: writes small valid mesh files to DIR/meshes and JPEG files to DIR/jpeg, one of
// each kind the loaders meet, for the fuzzers to start from.
#include <turbojpeg.h>

#include <sys/stat.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "assets/mesh_file.h"

static bool writeFile(const std::string& path, const uint8_t* bytes, size_t size) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    const bool ok = std::fwrite(bytes, 1, size, out) == size;
    // fclose comes first in the expression so the file is closed even after a short write. Its
    // result counts too, because buffered bytes may only reach the disk at that point.
    return std::fclose(out) == 0 && ok;
}

// A strip of faces over vertices laid out on a circle; one texture coordinate per vertex, every
// normal straight up, face f's unused ints 0, f, 2f.
static void appendStrip(std::vector<uint8_t>& out, int vertices, int faces) {
    Mesh mesh{vertices, faces, vertices, {}, {}, {}, {}};
    std::vector<std::array<int32_t, 3>> unused;
    for (int i = 0; i < vertices; ++i) {
        mesh.positions.push_back({std::cos(i * 0.5f), std::sin(i * 0.5f), 0.1f * i});
        mesh.normals.push_back({0.0f, 1.0f, 0.0f});
        mesh.texCoords.push_back({0.25f * i, 1.0f - 0.25f * i});
    }
    for (int f = 0; f < faces; ++f) {
        // The modulo wraps the strip round the circle and keeps corners in range: with 12
        // vertices, face 11 gets corners 11, 0 and 1. With no vertices it would divide by zero, so
        // such a mesh must have no faces, like the 0, 0 pair in writeMeshes.
        mesh.faces.push_back({{f % vertices, (f + 1) % vertices, (f + 2) % vertices}});
        unused.push_back({0, f, 2 * f});
    }
    appendMeshBlock(out, mesh, unused);
}

static bool writeMeshes(const std::string& dir) {
    // Each inner list is one file, read as pairs of vertex count and face count. The third list
    // gives four meshes, among them one without faces and one wholly empty.
    const std::vector<std::vector<int>> files = {
        {}, {3, 1}, {4, 0, 5, 3, 0, 0, 8, 6}, {12, 20, 3, 1, 6, 4}};
    for (size_t n = 0; n < files.size(); ++n) {
        std::vector<uint8_t> out;
        appendMeshCount(out, static_cast<int32_t>(files[n].size() / 2));
        // Written as i + 1 < size() so that the empty list ends at once; size() - 1 would wrap
        // round to a huge unsigned value.
        for (size_t i = 0; i + 1 < files[n].size(); i += 2) {
            appendStrip(out, files[n][i], files[n][i + 1]);
        }
        if (!writeFile(dir + "/mesh" + std::to_string(n) + ".sex", out.data(), out.size())) {
            return false;
        }
    }
    return true;
}

static bool writeJpegs(const std::string& dir) {
    const struct {
        int width, height, format, subsampling, flags;
    } kinds[] = {
        {8, 8, TJPF_RGB, TJSAMP_444, 0},    {7, 5, TJPF_RGB, TJSAMP_420, 0},
        {33, 17, TJPF_RGB, TJSAMP_422, 0},  {1, 1, TJPF_RGB, TJSAMP_444, 0},
        {16, 9, TJPF_GRAY, TJSAMP_GRAY, 0}, {24, 24, TJPF_RGB, TJSAMP_420, TJFLAG_PROGRESSIVE},
        {12, 10, TJPF_RGB, TJSAMP_440, 0},  {10, 6, TJPF_CMYK, TJSAMP_444, 0},
    };
    tjhandle encoder = tjInitCompress();
    if (encoder == nullptr) return false;
    int n = 0;
    for (const auto& k : kinds) {
        std::vector<uint8_t> pixels(
            static_cast<size_t>(k.width * k.height * tjPixelSize[k.format]));
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 29 % 256);
        // A null pointer makes TurboJPEG allocate the output buffer itself, so tjFree must release
        // it. That happens before ok is tested, so a failed write does not leak it.
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        bool ok = tjCompress2(encoder, pixels.data(), k.width, 0, k.height, k.format, &jpeg, &size,
                              k.subsampling, 75, k.flags) == 0;
        if (ok) ok = writeFile(dir + "/picture" + std::to_string(n++) + ".jpg", jpeg, size);
        tjFree(jpeg);
        if (!ok) {
            tjDestroy(encoder);
            return false;
        }
    }
    tjDestroy(encoder);
    return true;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: fuzz_seeds DIR\n", stderr);
        return 2;
    }
    const std::string dir = argv[1];
    // mkdir makes one level at a time, so DIR comes before its subfolders. The results are ignored
    // because the folders may already exist; one that is really missing makes writeFile fail.
    mkdir(dir.c_str(), 0777);
    mkdir((dir + "/meshes").c_str(), 0777);
    mkdir((dir + "/jpeg").c_str(), 0777);
    if (!writeMeshes(dir + "/meshes") || !writeJpegs(dir + "/jpeg")) {
        std::fprintf(stderr, "fuzz_seeds: cannot write the seeds under %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
