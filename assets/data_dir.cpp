#include "assets/data_dir.h"

#include <filesystem>

#include "platform/program_file.h"

// The installed kit's folder from the program's own folder, as the install lays them out
// (bin/ and share/demo/data/ under one prefix); set by the build.
#ifndef DEMO_DATA_FROM_PROGRAM
#error "the build defines DEMO_DATA_FROM_PROGRAM"
#endif

static const char kLocalDir[] = "data/";
static const char kMissing[] = "data/: no such folder here; make it with 'demo-assets data'";

static bool isFolder(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored);
}

bool findDataDirFor(const std::string& programFile, std::string& dir, std::string& error) {
    if (isFolder("data")) {
        dir = kLocalDir;
        return true;
    }
    // Our strings are UTF-8; a path's own narrow form is the C library's, which on Windows is not.
    const std::filesystem::path installed =
        (std::filesystem::u8path(programFile).parent_path() / DEMO_DATA_FROM_PROGRAM)
            .lexically_normal();
    if (isFolder(installed)) {
        dir = installed.u8string() + "/";
        return true;
    }
    error = std::string(kMissing) + " (looked in ./data and " + installed.u8string() + ")";
    return false;
}

bool findDataDir(std::string& dir, std::string& error) {
    std::string programFile, reason;  // looked up only when ./data does not serve
    if (!isFolder("data") && !findProgramFile(programFile, reason)) {
        error = std::string(kMissing) + " (looked in ./data; no installed kit: " + reason + ")";
        return false;
    }
    return findDataDirFor(programFile, dir, error);
}

std::string dataPath(const char* name) {
    std::string dir, error;
    if (!findDataDir(dir, error)) dir = kLocalDir;
    return dir + name;
}
