// A path's folder and the joining of names, in both systems' styles: a Windows path typed with
// `\`, a drive or a share must give the folder it names, never ".", or an output is staged in the
// working folder (which may be read-only, or on another drive).
#include <gtest/gtest.h>

#include "platform/paths.h"

constexpr PathStyle P = PathStyle::posix;
constexpr PathStyle W = PathStyle::windows;

TEST(Paths, FolderOf) {
    const struct {
        PathStyle style;
        const char* path;
        const char* folder;
    } cases[] = {
        {P, "frames", "."},
        {P, "out/frames", "out"},
        {P, "out//frames", "out"},
        {P, "out/frames/", "out"},
        {P, "/frames", "/"},
        {P, "/a/b/c.mp4", "/a/b"},
        {P, "a\\b", "."},  // a Linux name may hold a backslash
        {W, "frames", "."},
        {W, "C:\\users\\Zo\xc3\xab Test\\roout2", "C:\\users\\Zo\xc3\xab Test"},
        {W, "C:\\x.mp4", "C:\\"},
        {W, "C:/users/x", "C:/users"},
        {W, "C:\\mixed/sep\\x", "C:\\mixed/sep"},
        {W, "D:x", "D:"},  // the working folder of drive D
        {W, "\\top\\x", "\\top"},
        {W, "\\x", "\\"},
        {W, "\\\\server\\share\\x", "\\\\server\\share\\"},
        {W, "\\\\server\\share\\dir\\x", "\\\\server\\share\\dir"},
        {W, "//server/share/x", "//server/share/"},
        {W, "\\\\?\\C:\\dir\\x", "\\\\?\\C:\\dir"},
        {W, "out\\frames\\", "out"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(folderOf(c.path, c.style), c.folder)
            << (c.style == W ? "windows" : "posix") << " folderOf(" << c.path << ")";
    }
}

TEST(Paths, JoiningAndTrailingSeparators) {
    const struct {
        PathStyle style;
        const char* folder;
        const char* joined;  // with the name "n"
        const char* trimmed;
    } cases[] = {
        {P, ".", "n", "."},
        {P, "/", "/n", "/"},
        {P, "out//", "out//n", "out"},
        {P, "out", "out/n", "out"},
        {W, "C:\\kit\\data", "C:\\kit\\data\\n", "C:\\kit\\data"},
        {W, "C:/kit/data", "C:/kit/data/n", "C:/kit/data"},
        {W, "C:/kit\\data", "C:/kit\\data\\n", "C:/kit\\data"},
        {W, "frames", "frames\\n", "frames"},
        {W, "frames\\\\", "frames\\\\n", "frames"},
        {W, "C:\\", "C:\\n", "C:\\"},
        {W, "C:", "C:n", "C:"},
        {W, "\\\\server\\share\\", "\\\\server\\share\\n", "\\\\server\\share\\"},
    };
    for (const auto& c : cases) {
        const char* style = c.style == W ? "windows" : "posix";
        EXPECT_EQ(inFolder(c.folder, "n", c.style), c.joined) << style << " " << c.folder;
        EXPECT_EQ(withoutTrailingSeparators(c.folder, c.style), c.trimmed)
            << style << " " << c.folder;
    }
}

TEST(Paths, TheSystemsOwnStyleIsPosixHere) {
    EXPECT_EQ(folderOf("C:\\users\\x"), ".");
    EXPECT_EQ(inFolder("out", "n"), "out/n");
}
