#include "platform/program_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

bool findProgramFile(std::string& path, std::string& error) {
    // The kernel gives the link's target with every symlink on the way already resolved, so a
    // program started through a link in another folder still finds its own installation.
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            error = std::string("/proc/self/exe: ") + std::strerror(errno);
            return false;
        }
        if (static_cast<size_t>(length) < buffer.size()) {
            path.assign(buffer.data(), static_cast<size_t>(length));
            return true;
        }
        buffer.resize(buffer.size() * 2);  // readlink truncates silently
    }
}
