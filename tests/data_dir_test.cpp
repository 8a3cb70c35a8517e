// Where the kit is read from: ./data first, as the show has always read it; otherwise the kit
// installed beside the program; and when neither is there, a message that names both places.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "assets/data_dir.h"
#include "build_dirs.h"
#include "platform/program_file.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

TEST(DataDir, WorkingFolderFirstThenTheInstalledKit) {
    enum Found { Local, Installed, Neither };
    const struct {
        const char* name;
        bool localFolder;  // ./data is a folder
        bool localFile;    // ./data is a plain file
        bool installedKit;
        Found found;
    } cases[] = {
        {"both: ./data wins", true, false, true, Local},
        {"only ./data", true, false, false, Local},
        {"only the installed kit", false, false, true, Installed},
        {"./data a file, not a folder", false, true, true, Installed},
        {"neither", false, false, false, Neither},
    };
    for (const auto& c : cases) {
        ScratchDir dir(true);
        const std::string prefix = (dir.path / "usr").string();
        const std::string kit = prefix + "/share/demo/data";
        if (c.localFolder) fs::create_directory("data");
        if (c.localFile) dir.write("data", {1});
        if (c.installedKit) fs::create_directories(kit);

        std::string found = "unset", error;
        const bool ok = findDataDirFor(prefix + "/bin/demo", found, error);
        EXPECT_EQ(ok, c.found != Neither) << c.name << ": " << error;
        if (c.found == Neither) {
            EXPECT_EQ(error,
                      "data/: no such folder here; make it with 'demo-assets data' (looked in "
                      "./data and " +
                          kit + ")")
                << c.name;
        } else {
            EXPECT_EQ(found, c.found == Local ? "data/" : kit + "/") << c.name;
        }
        // The readers keep today's file names whenever ./data serves, or nothing does.
        if (c.found != Installed) {
            EXPECT_EQ(dataPath("obj2.sex"), "data/obj2.sex") << c.name;
        }
    }
}

TEST(DataDir, TheProgramIsFoundByItsOwnResolvedPath) {
    // The kernel's name for the running file, which a symlink it was started through does not
    // change.
    std::string path, error;
    ASSERT_TRUE(findProgramFile(path, error)) << error;
    EXPECT_EQ(fs::path(path), fs::canonical(fs::path(kBinaryDir) / "tests" / "data_dir_test"));
}
