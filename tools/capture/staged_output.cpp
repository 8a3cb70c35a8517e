#include "tools/capture/staged_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process_mark.h"
#include "tools/capture/stop_signal.h"

// Every temporary starts so, then the owner's process mark and mkstemp's six characters: short
// whatever the output's name, so that a name the filesystem takes is never made too long.
constexpr char kStagePrefix[] = ".demo-capture-partial-";

// The file at the end of path's links, as editors and cp write through them.
static bool followLinks(const std::string& path, std::string& target, std::string& error) {
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code failure;
        const std::filesystem::path here = std::filesystem::u8path(target);
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(here, failure)))
            return true;
        const std::filesystem::path to = std::filesystem::read_symlink(here, failure);
        if (failure) {
            error = "cannot write " + path + ": " + failure.message();
            return false;
        }
        target = to.is_absolute() ? to.u8string() : inFolder(folderOf(target), to.u8string());
    }
    error = "cannot write " + path + ": " + std::strerror(ELOOP);
    return false;
}

// Temporaries in folder whose owner no longer runs (it was killed outright).
static void removeDeadStages(const std::string& folder) {
    std::error_code failure;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::u8path(folder), failure)) {
        const std::string name = entry.path().filename().u8string();
        if (name.rfind(kStagePrefix, 0) != 0) continue;
        const std::string marked = name.substr(sizeof kStagePrefix - 1);
        const size_t dash = marked.rfind('-');
        if (dash == std::string::npos || processMarkAlive(marked.substr(0, dash))) continue;
        std::error_code ignored;
        if (std::filesystem::remove_all(entry.path(), ignored) != static_cast<uintmax_t>(-1))
            report("removed " + inFolder(folder, name) + ", left by a run that was killed");
    }
}

// A name a directory is to receive must not be taken by a directory or a file it cannot replace.
static bool checkNames(const std::string& dir, const std::vector<std::string>& names,
                       std::string& error) {
    for (const std::string& name : names) {
        const std::string path = inFolder(dir, name);
        std::error_code failure;
        const std::filesystem::file_status status =
            std::filesystem::symlink_status(std::filesystem::u8path(path), failure);
        if (!std::filesystem::exists(status)) continue;
        if (std::filesystem::is_directory(status)) {
            error = "cannot write " + path + ": it is a directory; nothing was written";
            return false;
        }
        if (!std::filesystem::is_symlink(status) && access(path.c_str(), W_OK) != 0) {
            error =
                "cannot replace " + path + ": " + std::strerror(errno) + "; nothing was written";
            return false;
        }
    }
    return true;
}

bool stageOutput(const std::string& requested, bool directory,
                 const std::vector<std::string>& names, StagedOutput& out, std::string& error) {
    out.path = withoutTrailingSeparators(requested);
    out.directory = directory;
    out.merge = out.replacing = false;
    out.mode = 0;
    std::string folder;
    struct stat info;
    if (directory) {
        out.target = out.path;
        std::error_code failure;
        if (std::filesystem::exists(
                std::filesystem::symlink_status(std::filesystem::u8path(out.path), failure))) {
            if (stat(out.path.c_str(), &info) != 0) {
                error = "cannot write into " + out.path + ": " + std::strerror(errno);
                return false;
            }
            if (!S_ISDIR(info.st_mode)) {
                error = out.path + " exists and is not a directory";
                return false;
            }
            if (!checkNames(out.path, names, error)) return false;
            out.merge = true;  // staged inside it, which may be a mount point or a link's target
            folder = out.path;
        } else {
            folder = folderOf(out.path);
        }
    } else {
        if (!followLinks(out.path, out.target, error)) return false;
        if (stat(out.target.c_str(), &info) == 0) {
            if (S_ISDIR(info.st_mode)) {
                error = out.path + " is a directory";
                return false;
            }
            out.replacing = true;
            out.mode = static_cast<int>(info.st_mode & 07777);
        }
        folder = folderOf(out.target);
    }
    removeDeadStages(folder);
    out.temp = inFolder(folder, kStagePrefix + processMark() + "-XXXXXX");
    std::string reason;
    if (!(directory ? createUniqueFolder(out.temp, reason) : createUniqueFile(out.temp, reason))) {
        error =
            std::string("cannot write ") + (out.merge ? "into " : "") + out.path + ": " + reason;
        return false;
    }
    return true;
}

void discardOutput(const StagedOutput& out) {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::u8path(out.temp), ignored);
}

bool commitOutput(const StagedOutput& out, std::string& error) {
    if (out.merge) {
        // The names were checked before the first frame; frames of the same number are replaced.
        std::error_code failure;
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::u8path(out.temp), failure)) {
            const std::string target = inFolder(out.path, entry.path().filename().u8string());
            std::string reason;
            if (!moveIntoPlace(entry.path().u8string(), target, reason)) {
                error = "cannot move a frame to " + target + ": " + reason;
                return false;
            }
        }
        if (failure) {
            error = out.temp + ": " + failure.message();
            return false;
        }
        std::filesystem::remove(std::filesystem::u8path(out.temp), failure);
        return true;
    }
    // It was made private; give it the mode a plain new one gets, or the replaced file's.
    givePermissions(out.temp, out.directory, out.replacing ? out.mode : -1);
    std::string reason;
    if (!moveIntoPlace(out.temp, out.target, reason)) {
        error = "cannot rename " + out.temp + " to " + out.target + ": " + reason;
        return false;
    }
    if (out.replacing) {
        report("replaced " + out.path +
               (out.target != out.path ? " (the file its link names, " + out.target + ")" : ""));
    }
    return true;
}

// The exit code of a staged output's end: a stop or a failure removes what was written.
int endOutput(const StagedOutput& out, bool ok, const std::string& error) {
    if (ok && !stopSignal()) return 0;
    discardOutput(out);
    if (stopSignal()) return stoppedStatus();
    report(error);
    return 1;
}
