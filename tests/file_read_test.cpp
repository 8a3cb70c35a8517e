// The size caps of the loaders: a file larger than any of its kind is refused before a byte of it
// is read, so a sparse file of 64 GB (nothing on disk) cannot ask for 64 GB of memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "assets/file_read.h"
#include "assets/jpeg.h"
#include "assets/meshes.h"
#include "scratch_dir.h"

static MeshSet set;

static bool loadMesh(const char* path, std::string& error) {
    return loadMeshSet(path, set, error);
}

static bool loadPicture(const char* path, std::string& error) {
    Image image;
    return loadJpeg(path, image, error);
}

TEST(FileCaps, EachKindRefusesAFileAboveItsCapUnread) {
    ScratchDir dir;
    const std::string tooLarge = " such a file may have";
    const struct {
        const char* name;
        bool (*load)(const char* path, std::string& error);
        int64_t size;
        std::string says;
    } cases[] = {
        {"obj1.sex", loadMesh, int64_t{64} << 30,
         "68719476736 bytes, more than the 67108864" + tooLarge},
        {"obj2.sex", loadMesh, kMaxMeshFileBytes + 1,
         std::to_string(kMaxMeshFileBytes + 1) + " bytes, more than the 67108864" + tooLarge},
        {"obj3.sex", loadMesh, kMaxMeshFileBytes, ""},  // zeros: a set of no meshes
        {"tex1.jpg", loadPicture, int64_t{64} << 30,
         "68719476736 bytes, more than the 16777216" + tooLarge},
        {"tex2.jpg", loadPicture, kMaxPictureFileBytes + 1,
         std::to_string(kMaxPictureFileBytes + 1) + " bytes, more than the 16777216" + tooLarge},
        {"tex3.jpg", loadPicture, kMaxPictureFileBytes, "Not a JPEG file"},
    };
    for (const auto& c : cases) {
        const std::filesystem::path path = dir.path / c.name;
        dir.write(c.name, {});
        std::filesystem::resize_file(path, static_cast<uintmax_t>(c.size));  // sparse: all zeros
        std::string error;
        const bool loaded = c.load(path.c_str(), error);
        std::filesystem::remove(path);
        if (c.says.empty()) {
            EXPECT_TRUE(loaded) << c.name << ": " << error;
            continue;
        }
        EXPECT_FALSE(loaded) << c.name;
        EXPECT_EQ(error.rfind(path.string() + ": ", 0), 0u) << c.name << ": " << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    }
}
