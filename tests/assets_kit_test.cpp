// The asset kit: the mesh file writer, and the files demo-assets writes into the build's data/.
#include <gtest/gtest.h>
#include <mpg123.h>
#include <png.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <turbojpeg.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "assets/jpeg.h"
#include "assets/mesh_file.h"
#include "build_dirs.h"
#include "file_bytes.h"
#include "scratch_dir.h"
#include "shell/timeline.h"

namespace fs = std::filesystem;

// Both paths lie in the build tree, so the kit must have been generated there before the tests
// that read it run.
static const std::string kDataDir = std::string(kBinaryDir) + "/data";
static const std::string kGenerator = std::string(kBinaryDir) + "/demo-assets";

// A reader of the mesh layout of our own, so the writer is checked against an independent
// reading of the bytes. Values stay in file order (positions x, z, y).
struct FileMesh {
    // Signed, as the reader takes them from the file, so that a corrupt count can show up as
    // negative and be refused.
    int32_t vertexCount = 0, faceCount = 0, texCoordCount = 0;
    // Flat arrays: three floats a vertex for positions and normals, two a pair for texture
    // coordinates.
    std::vector<float> positions, texCoords, normals;
    std::vector<int32_t> faces;  // six per face
};

// Reads the mesh count, then each block in file order: three counts, positions, faces, texture
// coordinates, normals. On failure `error` names the cause, `used` is left alone and the meshes
// read before the bad one stay in `meshes`. Bytes after the last block are no error here; the
// caller compares `used` with the file size.
static bool readMeshFile(const std::vector<uint8_t>& bytes, std::vector<FileMesh>& meshes,
                         size_t& used, std::string& error) {
    size_t at = 0;
    // Builds the value from single bytes, lowest first, so the result doesn't depend on the host's
    // byte order. `at` moves only when four bytes were there, so it never passes the end and the
    // unsigned subtraction can't wrap.
    auto takeInt = [&](int32_t& value) {
        if (bytes.size() - at < 4) return false;
        const uint32_t bits = uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 |
                              uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24;
        value = static_cast<int32_t>(bits);
        at += 4;
        return true;
    };
    // The count is 64-bit because callers multiply a 32-bit count from the file by 2 or 3, which
    // could overflow an int32_t.
    auto takeFloats = [&](std::vector<float>& out, int64_t count) {
        for (int64_t i = 0; i < count; ++i) {
            int32_t bits;
            if (!takeInt(bits)) return false;
            float value;
            // Copies the bit pattern; a cast would convert the integer's value instead.
            std::memcpy(&value, &bits, 4);
            out.push_back(value);
        }
        return true;
    };
    int32_t count;
    // A count of 0 is valid: it gives no meshes and `used` = 4.
    if (!takeInt(count) || count < 0) {
        error = "bad mesh count";
        return false;
    }
    for (int32_t m = 0; m < count; ++m) {
        FileMesh mesh;
        if (!takeInt(mesh.vertexCount) || !takeInt(mesh.faceCount) ||
            !takeInt(mesh.texCoordCount) || mesh.vertexCount < 0 || mesh.faceCount < 0 ||
            mesh.texCoordCount < 0) {
            error = "mesh " + std::to_string(m) + ": bad counts";
            return false;
        }
        // The three counts are already consumed but meshBlockBytes includes them, so they are
        // added back. For a file with one triangle, 120 bytes remain after the counts, and 120 +
        // 12 matches its block of 132. Checking before the loops also keeps a huge bogus count
        // from growing the vectors.
        if (bytes.size() - at + kMeshHeaderBytes <
            meshBlockBytes(mesh.vertexCount, mesh.faceCount, mesh.texCoordCount)) {
            error = "mesh " + std::to_string(m) + ": block runs past the end";
            return false;
        }
        // The results of the reads from here on can be ignored, because the size check above has
        // shown that the whole block is present.
        takeFloats(mesh.positions, 3 * int64_t(mesh.vertexCount));
        for (int64_t i = 0; i < 6 * int64_t(mesh.faceCount); ++i) {
            int32_t value;
            takeInt(value);
            mesh.faces.push_back(value);
        }
        takeFloats(mesh.texCoords, 2 * int64_t(mesh.texCoordCount));
        takeFloats(mesh.normals, 3 * int64_t(mesh.vertexCount));
        meshes.push_back(std::move(mesh));
    }
    used = at;
    return true;
}

// Copies through memcpy because the offset in a byte vector need not be aligned for a float.
// Nothing checks the range: the caller must know that offset + 4 bytes exist, which is why the
// layout test asserts the size first.
static float floatAt(const std::vector<uint8_t>& bytes, size_t offset) {
    float value;
    std::memcpy(&value, &bytes[offset], 4);  // the tests run on little-endian hosts
    return value;
}

// The integer twin of floatAt, with the same precondition on the offset.
static int32_t intAt(const std::vector<uint8_t>& bytes, size_t offset) {
    int32_t value;
    std::memcpy(&value, &bytes[offset], 4);
    return value;
}

// Builds a Mesh whose counts agree with its vectors. There is no count for normals, so the caller
// must pass one normal for each position.
static Mesh makeMesh(std::vector<Vec3> positions, std::vector<Face> faces,
                     std::vector<Vec3> normals, std::vector<TexCoord> texCoords) {
    Mesh mesh{};
    // The counts are taken before the moves below, which may leave the parameters empty.
    mesh.vertexCount = static_cast<int32_t>(positions.size());
    mesh.faceCount = static_cast<int32_t>(faces.size());
    mesh.texCoordCount = static_cast<int32_t>(texCoords.size());
    mesh.positions = std::move(positions);
    mesh.faces = std::move(faces);
    mesh.normals = std::move(normals);
    mesh.texCoords = std::move(texCoords);
    return mesh;
}

// Pins the byte offsets by hand instead of going through the reader. Mesh count at 0, the three
// counts at 4, positions at 16 (36 bytes), the face at 52 (24), texture coordinates at 76 (24),
// normals at 100 (36): 136 in all.
TEST(MeshFileWriter, OneTriangleHasTheFileLayout) {
    // The components of a vector differ, so a swapped axis shows. The first normal isn't unit
    // length, and the writer must store it unchanged.
    const Mesh mesh = makeMesh({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {{{0, 1, 2}}},
                               {{1, 2, 3}, {0, 1, 0}, {0, 0, 1}}, {{0.25f, 0.75f}, {1, 0}, {0, 1}});
    std::vector<uint8_t> bytes;
    appendMeshCount(bytes, 1);
    // The last argument holds three extra values for each face, written straight after its three
    // corners.
    appendMeshBlock(bytes, mesh, {{7, 8, 9}});
    // An assertion that stops the test, since the reads below index the vector without a check.
    ASSERT_EQ(bytes.size(), 136u);
    EXPECT_EQ(intAt(bytes, 0), 1);
    EXPECT_EQ(intAt(bytes, 4), 3);
    EXPECT_EQ(intAt(bytes, 8), 1);
    EXPECT_EQ(intAt(bytes, 12), 3);
    // Position (1, 2, 3) in GL axes is stored x, z, y.
    EXPECT_EQ(floatAt(bytes, 16), 1.0f);
    EXPECT_EQ(floatAt(bytes, 20), 3.0f);
    EXPECT_EQ(floatAt(bytes, 24), 2.0f);
    const int32_t face[6] = {0, 1, 2, 7, 8, 9};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(intAt(bytes, 52 + 4 * i), face[i]) << "face value " << i;
    EXPECT_EQ(floatAt(bytes, 76), 0.25f);
    EXPECT_EQ(floatAt(bytes, 80), 0.75f);
    // Normals keep x, y, z.
    EXPECT_EQ(floatAt(bytes, 100), 1.0f);
    EXPECT_EQ(floatAt(bytes, 104), 2.0f);
    EXPECT_EQ(floatAt(bytes, 108), 3.0f);
}

// The mesh without faces goes first: if the writer got the length of its block wrong, the second
// mesh would be read from the wrong place.
TEST(MeshFileWriter, RoundTripsThroughAReaderIncludingAMeshWithoutFaces) {
    const Mesh empty =
        makeMesh({{-1.5f, 0, 2}, {3, -4, 5}}, {}, {{0, 0, -1}, {1, 0, 0}}, {{0, 0}, {1, 1}});
    const Mesh quad =
        makeMesh({{0, 0, 0}, {1e-7f, -2, 3.5f}, {-100, 50, 0.125f}, {9, 8, 7}},
                 {{{0, 1, 2}}, {{2, 3, 0}}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0.6f, 0.8f, 0}},
                 {{0, 0}, {0.5f, 0}, {0.5f, 1}, {-2, 3}});
    // A negative value and the largest int32_t show that these values pass through with all 32
    // bits, though they would be invalid as corners.
    const std::vector<std::array<int32_t, 3>> quadUnused = {{{-1, 2, 3}}, {{4, 0x7fffffff, 6}}};
    std::vector<uint8_t> bytes;
    appendMeshCount(bytes, 2);
    appendMeshBlock(bytes, empty, {});
    appendMeshBlock(bytes, quad, quadUnused);
    EXPECT_EQ(bytes.size(), kMeshCountBytes + meshBlockBytes(2, 0, 2) + meshBlockBytes(4, 2, 4));

    std::vector<FileMesh> read;
    size_t used = 0;
    std::string error;
    ASSERT_TRUE(readMeshFile(bytes, read, used, error)) << error;
    EXPECT_EQ(used, bytes.size());
    ASSERT_EQ(read.size(), 2u);
    const Mesh* written[2] = {&empty, &quad};
    for (int m = 0; m < 2; ++m) {
        const Mesh& a = *written[m];
        const FileMesh& b = read[m];
        // The counts must match before the loops, which index the read vectors by the written
        // mesh's counts.
        ASSERT_EQ(b.vertexCount, a.vertexCount) << "mesh " << m;
        ASSERT_EQ(b.faceCount, a.faceCount) << "mesh " << m;
        ASSERT_EQ(b.texCoordCount, a.texCoordCount) << "mesh " << m;
        for (int v = 0; v < a.vertexCount; ++v) {
            // Exact comparison of floats is right here: the writer has to copy bits, with no
            // arithmetic that could round.
            EXPECT_EQ(b.positions[3 * v], a.positions[v].x) << "mesh " << m << " vertex " << v;
            EXPECT_EQ(b.positions[3 * v + 1], a.positions[v].z) << "mesh " << m << " vertex " << v;
            EXPECT_EQ(b.positions[3 * v + 2], a.positions[v].y) << "mesh " << m << " vertex " << v;
            EXPECT_EQ(b.normals[3 * v], a.normals[v].x) << "mesh " << m << " normal " << v;
            EXPECT_EQ(b.normals[3 * v + 1], a.normals[v].y) << "mesh " << m << " normal " << v;
            EXPECT_EQ(b.normals[3 * v + 2], a.normals[v].z) << "mesh " << m << " normal " << v;
        }
        for (int t = 0; t < a.texCoordCount; ++t) {
            EXPECT_EQ(b.texCoords[2 * t], a.texCoords[t].u) << "mesh " << m << " texcoord " << t;
            EXPECT_EQ(b.texCoords[2 * t + 1], a.texCoords[t].v)
                << "mesh " << m << " texcoord " << t;
        }
    }
    // Only the quad has faces, so only mesh 1 is compared.
    for (int f = 0; f < 2; ++f) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(read[1].faces[6 * f + c], quad.faces[f].corner[c]) << "face " << f;
            EXPECT_EQ(read[1].faces[6 * f + 3 + c], quadUnused[f][c]) << "face " << f;
        }
    }
}

// Reads each mesh file of the build's kit and checks its structure, then its overall size and
// triangle count against loose ranges, so that the shapes can be tuned without editing the test.
// Extent and faces are taken over the whole file, not mesh by mesh.
TEST(KitMeshes, FilesAreCompleteAndShapedForTheirLayers) {
    // Extent: the largest absolute coordinate, in file units.
    const struct {
        const char* name;
        int minMeshes, maxMeshes;
        double minExtent, maxExtent;
        int minFaces, maxFaces;
    } cases[] = {
        {"obj1.sex", 24, kMaxMeshesPerSet, 80, 110, 10000, 60000},
        {"obj2.sex", 1, 3, 15, 25, 2000, 10000},
        {"obj3.sex", 8, kMaxMeshesPerSet, 15, 25, 4000, 40000},
        {"bla.sex", 1, kMaxMeshesPerSet, 7, 12, 2000, 30000},
    };
    int64_t totalFaces = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = readBytes(kDataDir + "/" + c.name);
        std::vector<FileMesh> meshes;
        size_t used = 0;
        std::string error;
        ASSERT_TRUE(readMeshFile(bytes, meshes, used, error)) << error;
        EXPECT_EQ(used, bytes.size()) << "bytes after the last block";
        EXPECT_GE(int(meshes.size()), c.minMeshes);
        EXPECT_LE(int(meshes.size()), c.maxMeshes);
        double extent = 0;
        int64_t faces = 0;
        for (size_t m = 0; m < meshes.size(); ++m) {
            const FileMesh& mesh = meshes[m];
            // The reader accepts empty meshes, but the kit may not hold one.
            ASSERT_GT(mesh.vertexCount, 0) << "mesh " << m;
            ASSERT_GT(mesh.faceCount, 0) << "mesh " << m;
            // With equal counts, the corner check below also proves that each corner is a valid
            // texture coordinate index.
            EXPECT_EQ(mesh.texCoordCount, mesh.vertexCount) << "mesh " << m;
            faces += mesh.faceCount;
            // Faults are counted and reported once for each mesh; an expectation inside the loops
            // could print thousands of lines.
            int badCorners = 0, zeroUnused = 0, badNormals = 0;
            for (int32_t f = 0; f < mesh.faceCount; ++f) {
                for (int k = 0; k < 3; ++k) {
                    const int32_t corner = mesh.faces[6 * f + k];
                    if (corner < 0 || corner >= mesh.vertexCount) ++badCorners;
                    // Any non-zero value passes, negative ones included; only 0 is refused.
                    if (mesh.faces[6 * f + 3 + k] == 0) ++zeroUnused;
                }
            }
            for (int32_t v = 0; v < mesh.vertexCount; ++v) {
                const float* n = &mesh.normals[3 * v];
                // Accepts lengths from 0.999 to 1.001, which leaves room for float rounding.
                if (std::fabs(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) - 1) > 1e-3) {
                    ++badNormals;
                }
                for (int k = 0; k < 3; ++k) {
                    // The stored axis order (x, z, y) makes no difference to a maximum over all
                    // three.
                    extent = std::fmax(extent, std::fabs(mesh.positions[3 * v + k]));
                }
            }
            EXPECT_EQ(badCorners, 0)
                << "mesh " << m << ": corners outside 0.." << mesh.vertexCount - 1;
            EXPECT_EQ(zeroUnused, 0) << "mesh " << m << ": zero unused face values";
            EXPECT_EQ(badNormals, 0) << "mesh " << m << ": normals that are not unit length";
        }
        EXPECT_GE(extent, c.minExtent);
        EXPECT_LE(extent, c.maxExtent);
        EXPECT_GE(faces, c.minFaces);
        EXPECT_LE(faces, c.maxFaces);
        totalFaces += faces;
    }
    // A demand of its own: the four minimums add up to only 18000, so files that each just pass
    // can still fail here.
    EXPECT_GE(totalFaces, 20000) << "too few triangles to weigh in a benchmark";
}

// How a picture is blended into the frame, which decides the brightness rules the picture test
// applies to it.
enum class Role { Texture, Mask, Sprite, Title, AddedOverlay };

struct DecodedPicture {
    // The -1 defaults match no libjpeg-turbo subsampling or colour space, whose values start at 0,
    // so unread fields can't pass for real ones.
    int width = 0, height = 0, subsampling = -1, colorspace = -1;
    bool baseline = false;
    std::vector<uint8_t> rgb;  // rows padded to 4 bytes, as the texture loader lays them out
};

// Reads the header for the size, allocates the rows, then decodes to RGB, greyscale files too. On
// failure `error` holds the path and the library's text, and the handle is destroyed on either
// outcome.
static bool decodePicture(const std::string& path, DecodedPicture& picture, std::string& error) {
    const std::vector<uint8_t> jpeg = readBytes(path);
    // Baseline means a SOF0 frame header and no progressive (SOF2) one.
    bool sof0 = false, sof2 = false;
    // Coded pixel data can't imitate these markers, since JPEG follows a 0xFF there with 0x00 or a
    // restart marker. Writing i + 1 < size, not i < size - 1, keeps an empty file from wrapping
    // the unsigned bound.
    for (size_t i = 0; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) sof0 = true;
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC2) sof2 = true;
    }
    picture.baseline = sof0 && !sof2;
    tjhandle handle = tjInitDecompress();
    bool ok = tjDecompressHeader3(handle, jpeg.data(), jpeg.size(), &picture.width, &picture.height,
                                  &picture.subsampling, &picture.colorspace) == 0;
    if (ok) {
        // Padding matters for the pictures 198 pixels wide: 594 bytes of RGB become a row of 596.
        // luminanceAt must use the same row length.
        const int pitch = imageRowLength(picture.width);
        picture.rgb.assign(size_t(pitch) * picture.height, 0);
        ok = tjDecompress2(handle, jpeg.data(), jpeg.size(), picture.rgb.data(), picture.width,
                           pitch, picture.height, TJPF_RGB, 0) == 0;
    }
    // The message belongs to the handle, so it is copied before the handle is destroyed.
    if (!ok) error = path + ": " + tjGetErrorStr2(handle);
    tjDestroy(handle);
    return ok;
}

// The plain mean of the three channels, 0 to 255, not a weighted luma: (30, 60, 90) gives 60. Row
// 0 is the top row. x and y must lie inside the picture.
static double luminanceAt(const DecodedPicture& p, int x, int y) {
    const uint8_t* px = &p.rgb[size_t(y) * imageRowLength(p.width) + 3 * x];
    return (px[0] + px[1] + px[2]) / 3.0;
}

// Decodes every picture of the kit, checks its format, then measures brightness once and applies
// the rules of its role. A change to a picture's size or blending needs its row here changed too.
TEST(KitPictures, DecodeAtTheirSizeAndFormatAndSuitTheirBlending) {
    const struct {
        const char* name;
        // `channels` describes the file, not the decoded buffer, which has three bytes a pixel in
        // either case.
        int width, height, channels;
        Role role;
    } cases[] = {
        {"tex1.jpg", 256, 256, 3, Role::Texture},
        {"tex2.jpg", 256, 256, 3, Role::Texture},
        {"tex3.jpg", 256, 256, 3, Role::Texture},
        {"tex4.jpg", 256, 256, 3, Role::Texture},
        {"tex5.jpg", 256, 256, 3, Role::Texture},
        {"mask.jpg", 256, 256, 1, Role::Mask},
        {"tex6.jpg", 256, 256, 3, Role::Texture},
        {"ballmap3.jpg", 256, 256, 3, Role::Texture},
        {"cloud2.jpg", 256, 256, 1, Role::Texture},
        {"tex7.jpg", 256, 256, 3, Role::AddedOverlay},
        {"blast2.jpg", 256, 256, 3, Role::Sprite},
        {"man.jpg", 198, 250, 3, Role::Texture},
        {"man2.jpg", 198, 250, 3, Role::Texture},
        {"man3.jpg", 198, 250, 3, Role::Texture},
        {"mask2.jpg", 256, 256, 3, Role::Mask},
        {"trez.jpg", 400, 150, 3, Role::Title},
        {"trezbk.jpg", 256, 256, 3, Role::Sprite},
        {"mask3.jpg", 256, 256, 1, Role::Mask},
        {"texture00.jpg", 256, 256, 3, Role::Texture},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedPicture p;
        std::string error;
        ASSERT_TRUE(decodePicture(kDataDir + "/" + c.name, p, error)) << error;
        EXPECT_TRUE(p.baseline);
        // The size must be right before the sampling below, which assumes at least 8 x 8 pixels
        // around the middle.
        ASSERT_EQ(p.width, c.width);
        ASSERT_EQ(p.height, c.height);
        // Compares two truth values, so it fails both for a grey file listed as colour and for a
        // colour file listed as grey.
        EXPECT_EQ(p.colorspace == TJCS_GRAY, c.channels == 1);
        EXPECT_EQ(p.subsampling == TJSAMP_GRAY, c.channels == 1);

        double sum = 0, squares = 0, border = 0, centre = 0;
        int unequalGrey = 0;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                const double l = luminanceAt(p, x, y);
                sum += l;
                squares += l * l;
                if (x == 0 || y == 0 || x == p.width - 1 || y == p.height - 1) {
                    // Keeps the brightest pixel of the one-pixel rim, not its mean, so a single
                    // bright one fails the limits on `border`.
                    border = std::fmax(border, l);
                }
                const uint8_t* px = &p.rgb[size_t(y) * imageRowLength(p.width) + 3 * x];
                if (px[0] != px[1] || px[1] != px[2]) ++unequalGrey;
            }
        }
        const double n = double(p.width) * p.height;
        // Standard deviation as the root of the mean square less the squared mean. Half the pixels
        // at 0 and half at 100 give sqrt(5000 - 2500) = 50; a flat picture gives about 0.
        const double deviation = std::sqrt(squares / n - (sum / n) * (sum / n));
        // Averages the middle 8 x 8 block, 64 pixels: rows and columns 124 to 131 of a 256 x 256
        // picture.
        for (int y = p.height / 2 - 4; y < p.height / 2 + 4; ++y) {
            for (int x = p.width / 2 - 4; x < p.width / 2 + 4; ++x) centre += luminanceAt(p, x, y);
        }
        centre /= 64;
        if (c.channels == 1) {
            EXPECT_EQ(unequalGrey, 0) << "a greyscale file must give three equal bytes";
        }
        double topAndBottom = 0;
        for (int x = 0; x < p.width; ++x) {
            topAndBottom += luminanceAt(p, x, 0) + luminanceAt(p, x, p.height - 1);
        }
        // Each column added two pixels, hence twice the width. The masks are judged by this mean
        // of the first and last rows; their side columns aren't tested.
        topAndBottom /= 2.0 * p.width;
        switch (c.role) {
            case Role::Texture:
                EXPECT_GT(deviation, 20) << "too flat for the swirls to read";
                break;
            case Role::Mask:  // multiplies the frame: lets the middle through, darkens the rim
                EXPECT_GT(centre, 200);
                EXPECT_LT(topAndBottom, 60);
                break;
            case Role::Sprite:  // added: must fade to black before its quad's edges
                EXPECT_GT(centre, 150);
                EXPECT_LT(border, 10);
                break;
            case Role::AddedOverlay:  // added over the whole frame: dark, with some detail
                EXPECT_LT(sum / n, 50) << "would wash the frame out";
                EXPECT_GT(deviation, 5);
                break;
            // Needs a black rim and enough contrast, but nothing of its centre, which may fall
            // between letters.
            case Role::Title:
                EXPECT_LT(border, 10);
                EXPECT_GT(deviation, 20);
                break;
        }
    }
}

struct DecodedMusic {
    long rate = 0;
    int channels = 0, encoding = 0, bitrate = 0;
    bool constantBitrate = false;
    // Channels interleaved: in stereo, sample 2 * i is left and 2 * i + 1 right.
    std::vector<int16_t> pcm;
};

// Decodes the whole file into memory, and succeeds only if the decoder reaches the end of the
// stream. On failure after opening, `music` keeps what was decoded so far.
static bool decodeMusic(const std::string& path, DecodedMusic& music, std::string& error) {
    mpg123_handle* mh = mpg123_new(nullptr, nullptr);
    if (!mh || mpg123_open(mh, path.c_str()) != MPG123_OK) {
        error = path + ": cannot open" + (mh ? std::string(": ") + mpg123_strerror(mh) : "");
        mpg123_delete(mh);
        return false;
    }
    mpg123_getformat(mh, &music.rate, &music.channels, &music.encoding);
    std::vector<unsigned char> buffer(1 << 16);
    int result;
    do {
        size_t done = 0;
        result = mpg123_read(mh, buffer.data(), buffer.size(), &done);
        const size_t at = music.pcm.size();
        // `done` counts bytes and the vector 16-bit samples, so a full buffer of 65536 bytes adds
        // 32768. Data is taken before the result is looked at, because the last read may deliver
        // bytes along with its end status.
        music.pcm.resize(at + done / 2);
        // When nothing was added, pcm[at] would lie past the end, so the copy is skipped.
        if (done >= 2) std::memcpy(&music.pcm[at], buffer.data(), done / 2 * 2);
    } while (result == MPG123_OK || result == MPG123_NEW_FORMAT);
    mpg123_frameinfo info;
    // If this fails, the bitrate stays 0 and constantBitrate false, and the format test then fails
    // on both.
    if (mpg123_info(mh, &info) == MPG123_OK) {
        music.bitrate = info.bitrate;
        music.constantBitrate = info.vbr == MPG123_CBR;
    }
    const bool ok = result == MPG123_DONE;
    if (!ok) error = path + ": " + mpg123_strerror(mh);
    mpg123_close(mh);
    mpg123_delete(mh);
    return ok;
}

// Decodes the soundtrack once for the whole suite and shares it. The tests must only read it, or
// their results would depend on their order.
class KitMusic : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        music = new DecodedMusic;
        ASSERT_TRUE(decodeMusic(kDataDir + "/untitled.mp3", *music, error)) << error;
    }
    static void TearDownTestSuite() {
        delete music;
        music = nullptr;
    }
    // Static because googletest makes a new fixture object for each test, while the set-up above
    // runs once for the suite.
    static DecodedMusic* music;
    static std::string error;
};
DecodedMusic* KitMusic::music = nullptr;
std::string KitMusic::error;

TEST_F(KitMusic, DecodesToLongEnoughCdQualityStereo) {
    ASSERT_TRUE(music) << error;
    EXPECT_EQ(music->rate, 44100);
    EXPECT_EQ(music->channels, 2);
    EXPECT_EQ(music->encoding, MPG123_ENC_SIGNED_16);
    EXPECT_TRUE(music->constantBitrate);
    EXPECT_GE(music->bitrate, 160);
    // From samples to bytes, the unit of the timeline's positions.
    const size_t bytes = music->pcm.size() * 2;
    // At 176400 bytes a second, 24500000 bytes is about 138.9 s.
    EXPECT_GE(bytes, showEndPosition) << "the show's end must fall inside the first play";
    // 142 s is 25048800 bytes, so the music has to run on for about 3 s after the end row.
    EXPECT_GE(bytes, size_t(142 * 176400));
}

// Ties the soundtrack to sceneTimeline: moving a row there means the music must change with it.
// The first loop checks the loudness of each section, the second the onset at each boundary.
TEST_F(KitMusic, EverySceneHasSoundAndBeginsWithAnAttack) {
    ASSERT_TRUE(music) << error;
    const std::vector<int16_t>& pcm = music->pcm;
    // The timeline's rows, the last one the end of the show, in bytes of 16-bit stereo PCM.
    const int count = static_cast<int>(std::size(sceneTimeline));
    for (int s = 0; s + 1 < count; ++s) {
        // Bytes to 16-bit samples, both channels: row 1 at 2600000 becomes index 1300000.
        const size_t first = sceneTimeline[s].position / 2,
                     last = sceneTimeline[s + 1].position / 2;
        // Stops before the sum below could read past the decoded music.
        ASSERT_LE(last, pcm.size());
        double squares = 0;
        for (size_t i = first; i < last; ++i) squares += double(pcm[i]) * pcm[i];
        // A root mean square of 1000 is about 30 dB below full scale.
        EXPECT_GT(std::sqrt(squares / (last - first)), 1000)
            << "near-silent from byte " << sceneTimeline[s].position;
    }
    // High-frequency energy (first differences of the left channel) jumps at each change: the
    // section's first hit lands on the boundary. 10 ms windows also catch an encoder delay left
    // in the stream (about 25 ms), which would put every change late.
    const auto roughness = [&](size_t frame, size_t frames) {
        double squares = 0;
        // Reads the frame before the window as well, so `frame` must be at least 1; at 0 the
        // unsigned index would wrap.
        for (size_t i = frame; i < frame + frames; ++i) {
            const double d = pcm[2 * i] - pcm[2 * (i - 1)];
            squares += d * d;
        }
        return std::sqrt(squares / frames);
    };
    // 441 frames, or 10 ms at 44100 Hz.
    const size_t window = 44100 / 100;
    // Row 0 is left out, as nothing precedes it. The end row is included, so the music needs an
    // attack there too and at least 10 ms more after it.
    for (int s = 1; s < count; ++s) {
        // Four bytes make one stereo frame: 2600000 becomes frame 650000, about 14.7 s in.
        const size_t frame = sceneTimeline[s].position / 4;
        const double before = roughness(frame - window, window);
        const double after = roughness(frame, window);
        EXPECT_GT(after, 3 * before) << "no attack at byte " << sceneTimeline[s].position << ": "
                                     << before << " before, " << after << " after";
    }
}

struct RunResult {
    // -1 if the command could not be started or did not exit normally.
    int exitCode;
    std::string output;  // stdout and stderr
};

// Runs demo-assets through the shell and waits for it. The arguments are pasted in unquoted, so
// the shell splits them at spaces: "a b" arrives as two, and a path with a space in it would break
// apart.
static RunResult runGenerator(const std::string& arguments) {
    // popen captures only stdout, so stderr is merged into it to catch error messages.
    const std::string command = kGenerator + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    RunResult result{-1, ""};
    if (!pipe) return result;
    char buffer[4096];
    size_t got;
    // Drains the pipe to its end before pclose; a child blocked on a full pipe would never exit.
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, got);
    // A wait status, not the exit code, which has to be extracted with the macros.
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Generates the kit again in a scratch directory and compares it with the build's copy. This holds
// only while the generator is deterministic: a time stamp or an unseeded random number in any file
// would fail it.
TEST(DemoAssets, RunRepeatsTheBuildsKitByteForByteAndDrawsTheContactSheet) {
    const ScratchDir scratch;
    const std::string dir = scratch.path.string();
    // The test doesn't create data/ itself; it leaves that to the generator.
    const RunResult run = runGenerator("--contact-sheet " + dir + "/sheet.png " + dir + "/data");
    ASSERT_EQ(run.exitCode, 0) << run.output;

    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir + "/data")) {
        names.insert(entry.path().filename().string());
    }
    const std::set<std::string> expected = {
        "obj1.sex",   "obj2.sex", "obj3.sex",   "bla.sex",   "tex1.jpg",      "tex2.jpg",
        "tex3.jpg",   "tex4.jpg", "tex5.jpg",   "mask.jpg",  "tex6.jpg",      "ballmap3.jpg",
        "cloud2.jpg", "tex7.jpg", "blast2.jpg", "man.jpg",   "man2.jpg",      "man3.jpg",
        "mask2.jpg",  "trez.jpg", "trezbk.jpg", "mask3.jpg", "texture00.jpg", "untitled.mp3"};
    EXPECT_EQ(names, expected) << "exactly the show's files, and no temporary ones left";
    for (const std::string& name : expected) {
        const std::vector<uint8_t> fresh = readBytes(dir + "/data/" + name);
        // Needed beside the comparison, since two empty files would be equal.
        EXPECT_FALSE(fresh.empty()) << name;
        // Compared inside EXPECT_TRUE so that a mismatch prints the name and not the contents of
        // two files.
        EXPECT_TRUE(fresh == readBytes(kDataDir + "/" + name))
            << name << " differs from the build's copy";
        EXPECT_NE(run.output.find(name), std::string::npos) << "no progress line for " << name;
    }

    png_image image;
    // libpng's simplified API wants the structure zeroed and its version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir + "/sheet.png").c_str()))
        << image.message;
    // Set between the two read calls: it asks for conversion to RGB, and PNG_IMAGE_SIZE depends on
    // it, here three bytes a pixel.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
    EXPECT_GE(image.width, 5u * 144);
    EXPECT_GE(image.height, 4u * 144);
    // Distinct byte values over all channels, 256 at most. A blank sheet would give only a few.
    std::set<uint8_t> values(rgb.begin(), rgb.end());
    EXPECT_GT(values.size(), 200u) << "the sheet holds no pictures";
}

// Exit code 0 is for help, 2 for a command line that makes no sense and 1 for work that failed.
// The output must also contain the given text, which for the failures is the path concerned.
TEST(DemoAssets, ArgumentsAndFailuresGiveUsageOrAMessage) {
    const ScratchDir scratch;
    const std::string dir = scratch.path.string();
    // A plain file where a directory is needed makes creating file/data fail whatever the user's
    // permissions. The temporary stream closes at the end of the statement, so the file is written
    // before the generator runs.
    std::ofstream(dir + "/file") << "not a directory";
    const struct {
        std::string arguments;
        int exitCode;
        std::string says;
    } cases[] = {
        {"--help", 0, "usage: demo-assets"},
        {"", 2, "nothing to do"},
        {"--bogus", 2, "unknown option '--bogus'"},
        {"--contact-sheet", 2, "needs a file name"},
        {"a b", 2, "more than one OUTDIR"},
        {dir + "/file/data", 1, dir + "/file/data"},
        {"--contact-sheet " + dir + "/missing/sheet.png", 1, dir + "/missing/sheet.png"},
    };
    for (const auto& c : cases) {
        const RunResult run = runGenerator(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << "demo-assets " << c.arguments << ":\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos)
            << "demo-assets " << c.arguments << ": expected \"" << c.says << "\", got:\n"
            << run.output;
    }
}
