// The mesh file reader: layout, axis order, and the rejection of every kind of bad file.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>

#include "assets/meshes.h"
#include "scratch_dir.h"

// Builds mesh files value by value, in the file's little-endian order.
struct MeshBytes {
    // Grows by appending only. i32, f32 and block each return *this, so one chained expression
    // spells out a file in the order its bytes lie on disk.
    std::vector<uint8_t> bytes;

    MeshBytes& i32(int32_t value) {
        // The bits go into an unsigned value first, so the shifts are well defined for negative
        // input too: -1 becomes four 0xFF bytes, and 201 becomes C9 00 00 00, on a host of either
        // byte order.
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(bits >> (8 * k)));
        return *this;
    }
    MeshBytes& f32(float value) {
        // A float takes the same path as an int: its bit pattern is copied unchanged, with no
        // numeric conversion, and i32 sets the byte order.
        int32_t bits;
        std::memcpy(&bits, &value, 4);
        return i32(bits);
    }
    // A whole block whose values are easy to tell apart: position i is (i, 100 + i, 200 + i)
    // as stored, texture coordinate i is (300 + i, 400 + i), normal i is (500 + i, ...).
    // Face f uses vertices f, f + 1 and f + 2, modulo vertices.
    MeshBytes& block(int32_t vertices, int32_t faces, int32_t texCoords) {
        // The order here is the block layout the reader must follow: counts, positions, faces,
        // texture coordinates, normals. Its size is 12 + 12V + 24F + 8T + 12V bytes, so block(3,
        // 1, 3) takes 12 + 36 + 24 + 24 + 36 = 132.
        i32(vertices).i32(faces).i32(texCoords);
        for (int i = 0; i < vertices; ++i) f32(i).f32(100 + i).f32(200 + i);
        for (int f = 0; f < faces; ++f) {
            // With faces above 0, vertices must be above 0 too, or the modulo divides by zero.
            // block(0, 0, 0) is fine because this loop then never runs.
            i32(f % vertices).i32((f + 1) % vertices).i32((f + 2) % vertices);
            // Each stored face has six ints, but the mesh keeps only the first three as corners.
            i32(0).i32(0).i32(0);
        }
        for (int i = 0; i < texCoords; ++i) f32(300 + i).f32(400 + i);
        for (int i = 0; i < vertices; ++i) f32(500 + i).f32(600 + i).f32(700 + i);
        return *this;
    }
};

// Parses under one fixed file name, which is why the messages expected below start with
// data/obj2.sex although no such file is opened.
static bool parse(const std::vector<uint8_t>& bytes, MeshSet& set, std::string& error) {
    return parseMeshSet(bytes.data(), bytes.size(), "data/obj2.sex", set, error);
}

// Shared by the tests below, so each parse has to replace whatever an earlier one left in it.
static MeshSet set;  // too big for the stack

TEST(MeshReader, OneMeshFileWithAxisReorder) {
    // The three unused ints of the face hold values that would fail any index check.
    MeshBytes file;
    // One mesh, then its counts: 3 vertices, 1 face, 3 texture coordinates.
    file.i32(1).i32(3).i32(1).i32(3);
    file.f32(1).f32(2).f32(3).f32(4).f32(5).f32(6).f32(7).f32(8).f32(9);
    file.i32(2).i32(0).i32(1).i32(-1).i32(INT_MAX).i32(INT_MIN);
    file.f32(0.25f).f32(0.5f).f32(0.75f).f32(1.0f).f32(1.25f).f32(1.5f);
    file.f32(1).f32(2).f32(3).f32(4).f32(5).f32(6).f32(7).f32(8).f32(9);
    // 4 bytes of mesh count and a block of 132. This checks the hand-written bytes before the
    // reader is blamed for anything.
    ASSERT_EQ(file.bytes.size(), 136u);

    std::string error;
    ASSERT_TRUE(parse(file.bytes, set, error)) << error;
    ASSERT_EQ(set.count, 1);
    const Mesh& m = set.meshes[0];
    EXPECT_EQ(m.vertexCount, 3);
    EXPECT_EQ(m.faceCount, 1);
    EXPECT_EQ(m.texCoordCount, 3);
    ASSERT_EQ(m.positions.size(), 3u);
    ASSERT_EQ(m.normals.size(), 3u);
    ASSERT_EQ(m.faces.size(), 1u);
    ASSERT_EQ(m.texCoords.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // The three floats of item i as stored. Positions swap the last two, so vertex 0, stored
        // as (1, 2, 3), reads as (1, 3, 2); normals keep the stored order.
        const float a = 1 + 3 * i, b = 2 + 3 * i, c = 3 + 3 * i;
        EXPECT_EQ(m.positions[i].x, a) << "vertex " << i;
        EXPECT_EQ(m.positions[i].y, c) << "vertex " << i;
        EXPECT_EQ(m.positions[i].z, b) << "vertex " << i;
        EXPECT_EQ(m.normals[i].x, a) << "normal " << i;
        EXPECT_EQ(m.normals[i].y, b) << "normal " << i;
        EXPECT_EQ(m.normals[i].z, c) << "normal " << i;
    }
    // The corners 2, 0, 1 are deliberately unsorted, so a reader that reordered them would fail
    // here.
    EXPECT_EQ(m.faces[0].corner[0], 2);
    EXPECT_EQ(m.faces[0].corner[1], 0);
    EXPECT_EQ(m.faces[0].corner[2], 1);
    EXPECT_EQ(m.texCoords[0].u, 0.25f);
    EXPECT_EQ(m.texCoords[0].v, 0.5f);
    EXPECT_EQ(m.texCoords[2].u, 1.25f);
    EXPECT_EQ(m.texCoords[2].v, 1.5f);
    freeMeshSet(set);
}

TEST(MeshReader, BlocksFollowEachOtherWhateverTheirCounts) {
    // A block without faces, one without anything, then one with everything; bytes after the
    // last block are not read.
    MeshBytes file;
    file.i32(3).block(4, 0, 2).block(0, 0, 0).block(5, 7, 6);
    file.i32(-1).i32(12345);
    std::string error;
    ASSERT_TRUE(parse(file.bytes, set, error)) << error;
    ASSERT_EQ(set.count, 3);
    EXPECT_EQ(set.meshes[0].positions.size(), 4u);
    // Two texture coordinates for four vertices are accepted here because the block has no face
    // that would look one up.
    EXPECT_EQ(set.meshes[0].texCoords.size(), 2u);
    EXPECT_EQ(set.meshes[0].normals[3].x, 503.0f);
    EXPECT_EQ(set.meshes[1].vertexCount, 0);
    EXPECT_TRUE(set.meshes[1].positions.empty());
    const Mesh& last = set.meshes[2];
    ASSERT_EQ(last.vertexCount, 5);
    ASSERT_EQ(last.faceCount, 7);
    ASSERT_EQ(last.texCoordCount, 6);
    EXPECT_EQ(last.positions[4].x, 4.0f);
    // Vertex 4 is stored as (4, 104, 204), and the axis swap moves 204 into y.
    EXPECT_EQ(last.positions[4].y, 204.0f);
    EXPECT_EQ(last.positions[4].z, 104.0f);
    // Face 6 of a 5-vertex block has corners 6, 7 and 8 modulo 5, which are 1, 2 and 3.
    EXPECT_EQ(last.faces[6].corner[2], 3);
    EXPECT_EQ(last.texCoords[5].v, 405.0f);
    EXPECT_EQ(last.normals[4].z, 704.0f);
    freeMeshSet(set);
}

TEST(MeshReader, MeshCountLimits) {
    // Both ends of the accepted range; 201 and -1 are rejected in the bad-file test. With a count
    // of 0 the whole file is just the four count bytes.
    for (int count : {0, 1, kMaxMeshesPerSet}) {
        MeshBytes file;
        file.i32(count);
        for (int i = 0; i < count; ++i) file.block(1, 0, 0);
        std::string error;
        EXPECT_TRUE(parse(file.bytes, set, error)) << error;
        EXPECT_EQ(set.count, count);
    }
    freeMeshSet(set);
}

// A valid one-mesh file of 136 bytes, cut to its first keep bytes. A keep above 136 would pad it
// with zeros instead.
static MeshBytes oneMeshCut(size_t keep) {
    MeshBytes file;
    file.i32(1).block(3, 1, 3);
    file.bytes.resize(keep);
    return file;
}

// A full-length file with three vertices and one face, so only the corners or the
// texture-coordinate count can be at fault. Corner 3 is tested with four texture coordinates, for
// example, so that only the vertex check can reject it.
static MeshBytes oneFace(int32_t a, int32_t b, int32_t c, int32_t texCoords) {
    MeshBytes file;
    file.i32(1).i32(3).i32(1).i32(texCoords);
    for (int i = 0; i < 9; ++i) file.f32(0);
    file.i32(a).i32(b).i32(c).i32(0).i32(0).i32(0);
    // Two floats per texture coordinate, then nine for the three normals.
    for (int i = 0; i < 2 * texCoords + 9; ++i) file.f32(0);
    return file;
}

TEST(MeshReader, BadFilesAreRejectedAndLeaveTheSetEmpty) {
    MeshBytes tooMany;
    tooMany.i32(201);
    for (int i = 0; i < 201; ++i) tooMany.block(0, 0, 0);
    MeshBytes badFourth;  // the example from the error-message guidelines
    badFourth.i32(4).block(3, 1, 3).block(3, 1, 3).block(3, 1, 3);
    {
        MeshBytes bad;
        bad.block(912, 18, 912);
        // Offset of face 17 from the start of its own block: 12 bytes of counts, 912 positions of
        // 12 bytes and 17 faces of 24, or 11364. The block is built apart from the file so that
        // this offset needs no allowance for the three blocks before it.
        const size_t face17 = 12 + 12 * 912 + 24 * 17;
        // The extra 4 skips the first corner, so the second one changes from 18 to 920. All other
        // corners stay in range, which makes this the only possible complaint.
        for (int k = 0; k < 4; ++k) bad.bytes[face17 + 4 + k] = MeshBytes().i32(920).bytes[k];
        badFourth.bytes.insert(badFourth.bytes.end(), bad.bytes.begin(), bad.bytes.end());
    }
    MeshBytes badSecond;
    // The file ends right after the second mesh's counts, so the expected message also requires
    // the sign check to come before the size check.
    badSecond.i32(2).block(3, 1, 3).i32(3).i32(-4).i32(0);
    MeshBytes huge;
    // The size needed is 56 * 2147483647 + 12 = 120259084244 bytes, which only 64-bit arithmetic
    // holds. The size must be refused before anything is allocated from these counts.
    huge.i32(1).i32(INT_MAX).i32(INT_MAX).i32(INT_MAX);

    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"empty file", {}, "data/obj2.sex: file is 0 bytes, too short for the mesh count"},
        {"count cut short",
         {1, 0, 0},
         "data/obj2.sex: file is 3 bytes, too short for the mesh count"},
        {"count above 200", tooMany.bytes, "data/obj2.sex: mesh count 201 is outside 0 to 200"},
        {"count below 0", MeshBytes().i32(-1).bytes,
         "data/obj2.sex: mesh count -1 is outside 0 to 200"},
        {"counts cut short", oneMeshCut(12).bytes,
         "data/obj2.sex: mesh 0: file ends after 8 of the 12 bytes of counts"},
        {"counts missing", MeshBytes().i32(1).bytes,
         "data/obj2.sex: mesh 0: file ends after 0 of the 12 bytes of counts"},
        {"cut inside a face", oneMeshCut(4 + 12 + 36 + 4).bytes,
         "data/obj2.sex: mesh 0: counts 3, 1, 3 need 132 bytes but the file has 52 left"},
        {"last normal short by a byte", oneMeshCut(135).bytes,
         "data/obj2.sex: mesh 0: counts 3, 1, 3 need 132 bytes but the file has 131 left"},
        {"counts that overflow 32 bits", huge.bytes,
         "data/obj2.sex: mesh 0: counts 2147483647, 2147483647, 2147483647 need 120259084244 "
         "bytes but the file has 12 left"},
        {"negative vertex count", MeshBytes().i32(1).i32(-3).i32(0).i32(0).bytes,
         "data/obj2.sex: mesh 0: negative vertex count -3"},
        {"negative face count", badSecond.bytes, "data/obj2.sex: mesh 1: negative face count -4"},
        {"negative texture-coordinate count", MeshBytes().i32(1).i32(0).i32(0).i32(INT_MIN).bytes,
         "data/obj2.sex: mesh 0: negative texture-coordinate count -2147483648"},
        {"corner one past the last vertex", oneFace(0, 1, 3, 4).bytes,
         "data/obj2.sex: mesh 0: face 0 uses vertex 3 of 3"},
        {"negative corner", oneFace(0, -1, 2, 3).bytes,
         "data/obj2.sex: mesh 0: face 0 uses vertex -1 of 3"},
        {"corner far out in the fourth mesh", badFourth.bytes,
         "data/obj2.sex: mesh 3: face 17 uses vertex 920 of 912"},
        {"texture coordinates short by one", oneFace(0, 2, 1, 2).bytes,
         "data/obj2.sex: mesh 0: faces use vertex 2 but there are only 2 texture coordinates"},
    };
    MeshBytes good;
    good.i32(2).block(3, 1, 3).block(4, 2, 4);
    for (const auto& c : cases) {
        std::string error;
        // Fills the set before every bad file; otherwise a rejection that forgot to empty it would
        // go unnoticed.
        ASSERT_TRUE(parse(good.bytes, set, error)) << error;
        EXPECT_FALSE(parse(c.bytes, set, error)) << c.name;
        EXPECT_EQ(error, c.message) << c.name;
        EXPECT_EQ(set.count, 0) << c.name;
        // Walks every slot of the set, because a count of 0 alone would not reveal arrays left in
        // the slots. Capacity is checked rather than size, since clear() on a vector empties it
        // but keeps its memory.
        for (const Mesh& m : set.meshes) {
            EXPECT_TRUE(m.vertexCount == 0 && m.faceCount == 0 && m.texCoordCount == 0 &&
                        m.positions.capacity() == 0 && m.faces.capacity() == 0 &&
                        m.normals.capacity() == 0 && m.texCoords.capacity() == 0)
                << c.name << ": a mesh kept its arrays or counts";
        }
    }
}

TEST(MeshReader, EveryCutOfAFileIsRejectedWithoutReadingPastIt) {
    // Each cut is parsed from a heap block of exactly its size, so AddressSanitizer catches a
    // read of even one byte past the end.
    const MeshBytes whole = oneMeshCut(136);
    // Runs from 0 to 135 bytes, so the complete file is never among the cuts. For 0, new still
    // returns a valid pointer to an empty array.
    for (size_t keep = 0; keep < whole.bytes.size(); ++keep) {
        std::unique_ptr<uint8_t[]> cut(new uint8_t[keep]);
        std::memcpy(cut.get(), whole.bytes.data(), keep);
        std::string error;
        EXPECT_FALSE(parseMeshSet(cut.get(), keep, "cut.sex", set, error)) << keep << " bytes";
        // rfind with position 0 can match only at the very start, so this tests that the message
        // begins with the file name.
        EXPECT_EQ(error.rfind("cut.sex: ", 0), 0u) << error;
        EXPECT_EQ(set.count, 0);
    }
}

TEST(MeshFiles, ReadFromDiskOrNamedInTheError) {
    ScratchDir dir;
    MeshBytes file;
    file.i32(2).block(3, 1, 3).block(6, 4, 6);
    dir.write("data/obj1.sex", file.bytes);
    const std::string path = (dir.path / "data/obj1.sex").string();
    std::string error;
    ASSERT_TRUE(loadMeshSet(path.c_str(), set, error)) << error;
    EXPECT_EQ(set.count, 2);
    // Normal 5 of the second block is stored as (505, 605, 705), so this also shows that the first
    // block was stepped over exactly.
    EXPECT_EQ(set.meshes[1].normals[5].y, 605.0f);

    const std::string missing = (dir.path / "data/none.sex").string();
    EXPECT_FALSE(loadMeshSet(missing.c_str(), set, error));
    EXPECT_EQ(error, missing + ": cannot open: No such file or directory");
    // The set held two meshes from the load above, so a failed open must empty it as well.
    EXPECT_EQ(set.count, 0);

    // On Linux a directory can be opened for reading, so it needs its own check and message
    // instead of the cannot-open one.
    const std::string folder = (dir.path / "data").string();
    EXPECT_FALSE(loadMeshSet(folder.c_str(), set, error));
    EXPECT_EQ(error, folder + ": not a regular file");
}

TEST(MeshFiles, FourSetsLoadInOrderAndStopAtTheFirstBadFile) {
    ScratchDir dir(true);
    const struct {
        const char* path;
        MeshSet* set;
        // The counts differ from file to file, so a set filled from the wrong file shows up in the
        // comparison.
        int count;
    } files[] = {{"data/obj1.sex", &setObj1, 1},
                 {"data/obj2.sex", &setObj2, 2},
                 {"data/obj3.sex", &setObj3, 3},
                 {"data/bla.sex", &setBla, 4}};
    for (const auto& f : files) {
        MeshBytes bytes;
        bytes.i32(f.count);
        for (int i = 0; i < f.count; ++i) bytes.block(3, 1, 3);
        dir.write(f.path, bytes.bytes);
    }
    std::string error;
    ASSERT_TRUE(loadMeshes(error)) << error;
    for (const auto& f : files) EXPECT_EQ(f.set->count, f.count) << f.path;

    freeMeshes();
    for (const auto& f : files) EXPECT_EQ(f.set->count, 0) << f.path;
    // A second call on sets that are already empty must do no harm.
    freeMeshes();

    // obj3 is read before obj1, and obj1 before obj2; bla is never reached.
    dir.write("data/obj1.sex", {1, 0, 0, 0});
    // An empty file would fail with its own message, so the error naming obj1 shows that bla was
    // not read first.
    dir.write("data/bla.sex", {});
    EXPECT_FALSE(loadMeshes(error));
    EXPECT_EQ(error, "data/obj1.sex: mesh 0: file ends after 0 of the 12 bytes of counts");
    // A failure leaves the sets loaded before it in place, so the caller still has to call
    // freeMeshes, as the end of this test does.
    EXPECT_EQ(setObj3.count, 3);
    EXPECT_EQ(setObj1.count, 0);
    // The obj2 file on disk is still the good one with two meshes; a count of 0 therefore means
    // loading stopped at obj1 instead of skipping it.
    EXPECT_EQ(setObj2.count, 0);
    EXPECT_EQ(setBla.count, 0);
    freeMeshes();
}
