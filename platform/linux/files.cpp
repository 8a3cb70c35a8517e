/*
 * Makes uniquely named files and folders, sets their permissions and renames them, through the C
 * library's own calls.
 */
#include "platform/files.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

static bool makeUnique(std::string& name, bool folder, std::string& error) {
    // mkstemp and mkdtemp overwrite the X's in place, so they get a terminated, writable copy;
    // name changes only on success.
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    if (folder) {
        if (!mkdtemp(pattern.data())) {
            error = std::strerror(errno);
            return false;
        }
    } else {
        const int fd = mkstemp(pattern.data());
        if (fd < 0) {
            error = std::strerror(errno);
            return false;
        }
        close(fd);
    }
    name = pattern.data();
    return true;
}

bool createUniqueFile(std::string& name, std::string& error) {
    return makeUnique(name, false, error);
}

bool createUniqueFolder(std::string& name, std::string& error) {
    return makeUnique(name, true, error);
}

void givePermissions(const std::string& path, bool folder, int mode) {
    // umask can be read only by setting it, so the old value goes straight back. With mask 022 and
    // mode -1, a file gets 0644 and a folder 0755.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(path.c_str(), mode >= 0 ? static_cast<mode_t>(mode) : (folder ? 0777 : 0666) & ~mask);
}

bool moveIntoPlace(const std::string& from, const std::string& to, std::string& error) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    error = std::strerror(errno);
    return false;
}
