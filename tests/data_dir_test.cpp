// Where the kit is read from: ./data when it holds the kit, as the show has always read it;
// otherwise the kit installed beside the program, with a word on the ./data passed over; and when
// neither serves, a message that names both places and what each lacks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "assets/data_dir.h"
#include "assets/meshes.h"
#include "assets/textures.h"
#include "build_dirs.h"
#include "platform/program_file.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

// Every file of the kit in `folder`, each a byte long: what is checked is that they
// are there, not what they hold (the readers say that, naming the file).
static void makeKit(const ScratchDir& dir, const std::string& folder) {
    for (const MeshSetFile& file : kMeshSetFiles) dir.write(folder + "/" + file.name, {1});
    for (const char* file : kSlotFiles) dir.write(folder + "/" + file, {1});
    dir.write(folder + "/untitled.mp3", {1});
}

TEST(DataDir, DataServesOnlyWhenItHoldsTheKit) {
    enum Local { None, Kit, Empty, LacksOne, LacksFour, FileNotFolder, FolderForAFile, NoMusic };
    enum Found { Here, Installed, Neither };
    const struct {
        Local local;
        bool installedKit;
        Found found;
        const char* why;  // of the line on a ./data passed over, or of the error; "" for neither
    } cases[] = {
        {Kit, true, Here, ""},
        {Kit, false, Here, ""},
        {NoMusic, false, Here, ""},   // the show plays without its soundtrack, as it always has
        {None, true, Installed, ""},  // the installed program's usual case: not a word
        {Empty, true, Installed, "./data passed over (it holds none of the kit's 23 files)"},
        {LacksOne, true, Installed, "./data passed over (it lacks tex3.jpg); the kit in "},
        {LacksFour, true, Installed,
         "./data passed over (it lacks obj1.sex, obj2.sex, tex1.jpg and 1 more of the kit's 23 "
         "files)"},
        {FileNotFolder, true, Installed, "./data passed over (it is not a folder)"},
        {FolderForAFile, true, Installed, "./data passed over (it lacks mask.jpg)"},
        {None, false, Neither, "no kit of the show's files: ./data does not exist, and "},
        {Empty, false, Neither, "./data holds none of the kit's 23 files, and "},
        {LacksOne, false, Neither, "./data lacks tex3.jpg, and "},
    };
    for (const auto& c : cases) {
        ScratchDir dir(true);
        const std::string prefix = (dir.path / "usr").string();
        const std::string kit = prefix + "/share/demo/data";
        if (c.local == Kit || c.local == LacksOne || c.local == LacksFour || c.local == NoMusic ||
            c.local == FolderForAFile) {
            makeKit(dir, "data");
        }
        if (c.local == NoMusic) fs::remove("data/untitled.mp3");
        if (c.local == LacksOne) fs::remove("data/tex3.jpg");
        if (c.local == LacksFour) {
            for (const char* file : {"obj1.sex", "obj2.sex", "tex1.jpg", "man.jpg"}) {
                fs::remove(fs::path("data") / file);
            }
        }
        if (c.local == FolderForAFile) {
            fs::remove("data/mask.jpg");
            fs::create_directory("data/mask.jpg");
        }
        if (c.local == Empty) fs::create_directory("data");
        if (c.local == FileNotFolder) dir.write("data", {1});
        if (c.installedKit) makeKit(dir, "usr/share/demo/data");
        const std::string label = "case " + std::to_string(&c - cases);

        std::string found = "unset", error, passedOver;
        const bool ok = findDataDirFor(prefix + "/bin/demo", found, error, &passedOver);
        ASSERT_EQ(ok, c.found != Neither) << label << ": " << error;
        if (c.found == Neither) {
            EXPECT_NE(error.find(c.why), std::string::npos) << label << ": " << error;
            // Both places are named, the installed one with what it lacks.
            EXPECT_NE(error.find(kit + " does not exist; make one with 'demo-assets data'"),
                      std::string::npos)
                << label << ": " << error;
            EXPECT_EQ(dataPath("obj2.sex"), "data/obj2.sex") << label;
            continue;
        }
        EXPECT_EQ(found, c.found == Here ? "data/" : kit + "/") << label;
        if (!c.why[0]) {
            EXPECT_EQ(passedOver, "") << label;
        } else {
            EXPECT_EQ(passedOver.find(c.why), 0u) << label << ": " << passedOver;
            EXPECT_NE(passedOver.find("; the kit in " + kit + " plays"), std::string::npos)
                << label << ": " << passedOver;
        }
        if (c.found == Here) {
            EXPECT_EQ(dataPath("obj2.sex"), "data/obj2.sex") << label;
        }
    }
}

TEST(DataDir, AnInstalledKitThatLacksFilesIsNamedWithThem) {
    ScratchDir dir(true);
    const std::string prefix = (dir.path / "usr").string();
    makeKit(dir, "usr/share/demo/data");
    fs::remove(dir.path / "usr/share/demo/data/bla.sex");
    std::string found, error;
    EXPECT_FALSE(findDataDirFor(prefix + "/bin/demo", found, error));
    EXPECT_EQ(error, "no kit of the show's files: ./data does not exist, and " + prefix +
                         "/share/demo/data lacks bla.sex; make one with 'demo-assets data'");
}

TEST(DataDir, TheProgramIsFoundByItsOwnResolvedPath) {
    // The kernel's name for the running file, which a symlink it was started through does not
    // change.
    std::string path, error;
    ASSERT_TRUE(findProgramFile(path, error)) << error;
    EXPECT_EQ(fs::path(path), fs::canonical(fs::path(kBinaryDir) / "tests" / "data_dir_test"));
}
