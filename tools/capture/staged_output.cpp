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

// Every temporary starts so, then the owner's process mark, a dash, and mkstemp's six characters
// at the end.
constexpr char kStagePrefix[] = ".demo-capture-partial-";
constexpr char kUniqueEnd[] = "XXXXXX";

// The last part of path, after its folder.
static std::string nameOf(const std::string& path) {
    const size_t end = path.find_last_of(kSystemPathStyle == PathStyle::windows ? "\\/:" : "/");
    return end == std::string::npos ? path : path.substr(end + 1);
}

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

// The temporary for an output named `name`, as long as that name in bytes: the end of the name
// after the prefix and the mark, cut on a character's start and filled out with 'x', so that a
// name too long for the filesystem is refused when the temporary is made, before the first
// frame, rather than at the rename; and a name it takes is never made too long.
static std::string stageName(const std::string& name) {
    std::string stage = kStagePrefix + processMark() + "-";
    const size_t room = name.size() > stage.size() + sizeof kUniqueEnd - 1
                            ? name.size() - stage.size() - (sizeof kUniqueEnd - 1)
                            : 0;
    size_t from = name.size() - room;
    // A UTF-8 continuation byte (10xxxxxx) is not where a character starts.
    while (from < name.size() && (static_cast<unsigned char>(name[from]) & 0xC0) == 0x80) ++from;
    stage += name.substr(from);
    stage.append(name.size() - from < room ? room - (name.size() - from) : 0, 'x');
    return stage + kUniqueEnd;
}

// The owner's mark in a temporary's name: the two numbers after the prefix.
static std::string ownerMark(const std::string& name) {
    const std::string marked = name.substr(sizeof kStagePrefix - 1);
    const size_t dash = marked.find('-');
    return dash == std::string::npos ? "" : marked.substr(0, marked.find('-', dash + 1));
}

// Temporaries in folder whose owner no longer runs (it was killed outright).
static void removeDeadStages(const std::string& folder) {
    std::error_code failure;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::u8path(folder), failure)) {
        const std::string name = entry.path().filename().u8string();
        if (name.rfind(kStagePrefix, 0) != 0) continue;
        const std::string mark = ownerMark(name);
        if (mark.empty() || processMarkAlive(mark)) continue;
        std::error_code ignored;
        if (std::filesystem::remove_all(entry.path(), ignored) != static_cast<uintmax_t>(-1))
            report("removed " + inFolder(folder, name) + ", left by a run that was killed");
    }
}

// A name a directory is to receive must not be taken by a directory or a file it cannot replace;
// taken counts those it will replace, and first names the first.
static bool checkNames(const std::string& dir, const std::vector<std::string>& names, int& taken,
                       std::string& first, std::string& error) {
    taken = 0;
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
        if (taken++ == 0) first = path;
    }
    return true;
}

bool stageOutput(const std::string& requested, bool directory,
                 const std::vector<std::string>& names, bool noClobber, StagedOutput& out,
                 std::string& error) {
    out.path = withoutTrailingSeparators(requested);
    out.directory = directory;
    out.merge = out.replacing = false;
    out.mode = 0;
    std::string folder, notice;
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
            int taken = 0;
            std::string first;
            if (!checkNames(out.path, names, taken, first, error)) return false;
            if (taken > 0 && noClobber) {
                error = first + " exists" +
                        (taken > 1 ? " (and " + std::to_string(taken - 1) +
                                         " more files this run would write)"
                                   : "") +
                        "; --no-clobber keeps them: nothing was written";
                return false;
            }
            if (taken > 0) {
                notice = out.path + " holds " + std::to_string(taken) + " of the " +
                         std::to_string(names.size()) + " files this run writes (" + first +
                         (taken > 1 ? ", ..." : "") + "): they are replaced once it is complete";
            }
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
            const std::string linked =
                out.target != out.path ? " (the file its link names, " + out.target + ")" : "";
            if (noClobber) {
                error = out.path + linked + " exists; --no-clobber keeps it: nothing was written";
                return false;
            }
            notice = "replacing " + out.path + linked + " once the new one is complete";
            out.replacing = true;
            out.mode = static_cast<int>(info.st_mode & 07777);
        }
        folder = folderOf(out.target);
    }
    removeDeadStages(folder);
    // Inside a directory that exists the names are the frames' and the icons', all short.
    out.temp = inFolder(folder, stageName(out.merge       ? std::string()
                                          : out.directory ? nameOf(out.path)
                                                          : nameOf(out.target)));
    std::string reason;
    if (!(directory ? createUniqueFolder(out.temp, reason) : createUniqueFile(out.temp, reason))) {
        error =
            std::string("cannot write ") + (out.merge ? "into " : "") + out.path + ": " + reason;
        return false;
    }
    if (!notice.empty()) report(notice);
    return true;
}

void discardOutput(const StagedOutput& out) {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::u8path(out.temp), ignored);
}

// The staged directory's files moved into dir one by one, frames of the same number replaced.
static bool mergeInto(const StagedOutput& out, const std::string& dir, std::string& error) {
    std::error_code failure;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::u8path(out.temp), failure)) {
        const std::string target = inFolder(dir, entry.path().filename().u8string());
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

bool commitOutput(const StagedOutput& out, std::string& error) {
    // The names were checked before the first frame.
    if (out.merge) return mergeInto(out, out.path, error);
    // It was made private; give it the mode a plain new one gets, or the replaced file's.
    givePermissions(out.temp, out.directory, out.replacing ? out.mode : -1);
    std::string reason;
    if (moveIntoPlace(out.temp, out.target, reason)) return true;
    // Another run into the same new directory finished first and made it: this run's files join
    // it, as they would have joined a directory that was there from the start.
    std::error_code failure;
    if (out.directory && std::filesystem::is_directory(std::filesystem::symlink_status(
                             std::filesystem::u8path(out.target), failure))) {
        report(out.path + " was made by another run meanwhile: this run's files are added to it");
        return mergeInto(out, out.target, error);
    }
    error = "cannot rename " + out.temp + " to " + out.target + ": " + reason;
    return false;
}

// The exit code of a staged output's end: a stop or a failure removes what was written.
int endOutput(const StagedOutput& out, bool ok, const std::string& error) {
    if (ok && !stopSignal()) return 0;
    discardOutput(out);
    if (stopSignal()) return stoppedStatus();
    report(error);
    return 1;
}
