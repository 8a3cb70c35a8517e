#include "assets/data_dir.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "assets/meshes.h"
#include "assets/textures.h"
#include "platform/paths.h"
#include "platform/program_file.h"
#include "platform/system_texts.h"

// The installed kit's folder from the program's own folder, as the install lays them out
// (bin/ and share/demo/data/ under one prefix); set by the build.
#ifndef DEMO_DATA_FROM_PROGRAM
#error "the build defines DEMO_DATA_FROM_PROGRAM"
#endif

namespace fs = std::filesystem;

constexpr int kNamedAtMost = 3;  // missing files a message names before it counts the rest

// The files without which the show does not start, from the loaders' own tables.
static std::vector<const char*> kitFiles() {
    std::vector<const char*> files;
    for (const MeshSetFile& file : kMeshSetFiles) files.push_back(file.name);
    for (const char* file : kSlotFiles) files.push_back(file);
    return files;
}

static bool isFolder(const fs::path& path) {
    std::error_code ignored;
    return fs::is_directory(path, ignored);
}

// Empty when `folder` holds the kit; otherwise why not, as a predicate: "lacks tex3.jpg".
static std::string kitShortfall(const fs::path& folder) {
    std::error_code ignored;
    if (!fs::exists(folder, ignored)) return "does not exist";
    if (!isFolder(folder)) return "is not a folder";
    const std::vector<const char*> files = kitFiles();
    std::vector<const char*> missing;
    for (const char* file : files) {
        if (!fs::is_regular_file(folder / file, ignored)) missing.push_back(file);
    }
    if (missing.empty()) return "";
    const std::string ofAll = " of the kit's " + std::to_string(files.size()) + " files";
    if (missing.size() == files.size()) return "holds none" + ofAll;
    std::string text = "lacks ";
    const size_t named = std::min(missing.size(), size_t{kNamedAtMost});
    for (size_t i = 0; i < named; ++i) {
        if (i > 0) text += i + 1 == missing.size() ? " and " : ", ";
        text += missing[i];
    }
    if (missing.size() > named) {
        text += " and " + std::to_string(missing.size() - named) + " more" + ofAll;
    }
    return text;
}

// "data/" as this system writes a folder: "data\" on Windows.
static std::string localDir() {
    return inFolder("data", "");
}

// "./data" as this system writes a path.
static std::string localName() {
    return (fs::path(".") / "data").u8string();
}

// installed is empty when no installed kit can be looked for, installedWhy saying why.
static bool chooseDataDir(const fs::path& installed, std::string installedWhy, std::string& dir,
                          std::string& error, std::string* passedOver) {
    const std::string localWhy = kitShortfall("data");
    if (localWhy.empty()) {
        dir = localDir();
        return true;
    }
    const std::string installedShortfall = installed.empty() ? "" : kitShortfall(installed);
    if (!installed.empty() && installedShortfall.empty()) {
        dir = inFolder(installed.u8string(), "");  // the separator the system gave it
        std::error_code ignored;
        // No ./data at all is an installed program's usual case, not worth a word.
        if (passedOver && fs::symlink_status("data", ignored).type() != fs::file_type::not_found) {
            *passedOver = localName() + " passed over (it " + localWhy + "); the kit in " +
                          installed.u8string() + " plays";
        }
        return true;
    }
    if (!installed.empty()) installedWhy = installed.u8string() + " " + installedShortfall;
    error = "no kit of the show's files: " + localName() + " " + localWhy + ", and " +
            installedWhy + kKitRemedy;
    return false;
}

bool findDataDirFor(const std::string& programFile, std::string& dir, std::string& error,
                    std::string* passedOver) {
    // Our strings are UTF-8; a path's own narrow form is the C library's, which on Windows is not.
    const fs::path installed =
        (fs::u8path(programFile).parent_path() / DEMO_DATA_FROM_PROGRAM).lexically_normal();
    return chooseDataDir(installed, "", dir, error, passedOver);
}

bool findDataDir(std::string& dir, std::string& error, std::string* passedOver) {
    std::string programFile, reason;  // looked up only when ./data does not serve
    if (kitShortfall("data").empty()) {
        dir = localDir();
        return true;
    }
    if (!findProgramFile(programFile, reason)) {
        return chooseDataDir({}, "there is no installed kit (" + reason + ")", dir, error,
                             passedOver);
    }
    return findDataDirFor(programFile, dir, error, passedOver);
}

std::string dataPath(const char* name) {
    std::string dir, error;
    if (!findDataDir(dir, error)) dir = localDir();
    return dir + name;
}
