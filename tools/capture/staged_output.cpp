#include "tools/capture/staged_output.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "tools/capture/stop_signal.h"

static std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool stageOutput(const std::string& requested, bool directory, StagedOutput& out,
                 std::string& error) {
    out.path = withoutTrailingSlash(requested);
    out.directory = directory;
    struct stat info;
    if (stat(out.path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) != directory) {
        error = out.path + (directory ? " exists and is not a directory" : " is a directory");
        return false;
    }
    std::string pattern;
    if (directory) {
        pattern = out.path + ".partial-XXXXXX";
    } else {
        const size_t slash = out.path.rfind('/');
        const std::string dir = slash == std::string::npos ? "" : out.path.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? out.path : out.path.substr(slash + 1);
        pattern = dir + "." + name + ".partial-XXXXXX";
    }
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (directory) {
        if (!mkdtemp(name.data())) {
            error = "cannot write " + out.path + ": " + std::strerror(errno);
            return false;
        }
    } else {
        const int fd = mkstemp(name.data());
        if (fd < 0) {
            error = "cannot write " + out.path + ": " + std::strerror(errno);
            return false;
        }
        close(fd);
    }
    out.temp = name.data();
    return true;
}

void discardOutput(const StagedOutput& out) {
    std::error_code ignored;
    std::filesystem::remove_all(out.temp, ignored);
}

bool commitOutput(const StagedOutput& out, std::string& error) {
    struct stat info;
    if (out.directory && stat(out.path.c_str(), &info) == 0) {
        // An existing directory keeps its other files; frames of the same number are replaced.
        std::error_code failure;
        for (const auto& entry : std::filesystem::directory_iterator(out.temp, failure)) {
            const std::string target = out.path + "/" + entry.path().filename().string();
            if (std::rename(entry.path().c_str(), target.c_str()) != 0) {
                error = "cannot move a frame to " + target + ": " + std::strerror(errno);
                return false;
            }
        }
        if (failure) {
            error = out.temp + ": " + failure.message();
            return false;
        }
        rmdir(out.temp.c_str());
        return true;
    }
    // mkstemp and mkdtemp made it private; give it the mode a plain new one gets.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(out.temp.c_str(), (out.directory ? 0777 : 0666) & ~mask);
    if (std::rename(out.temp.c_str(), out.path.c_str()) != 0) {
        error = "cannot rename " + out.temp + " to " + out.path + ": " + std::strerror(errno);
        return false;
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
