/*
 * Loads a whole regular file into memory under a size cap, checking type and size on the open
 * handle before the buffer is allocated.
 */
#include "assets/file_read.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

std::string tooLargeReason(int64_t size, int64_t maxBytes) {
    return std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) +
           " such a file may have";
}

bool readWholeFile(const char* path, int64_t maxBytes, std::vector<uint8_t>& bytes,
                   std::string& error) {
    // Cleared here, and again after a short read, so a failed call leaves the caller an empty
    // vector.
    bytes.clear();
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        error = std::string(path) + ": cannot open: " + std::strerror(errno);
        return false;
    }
    // A directory opens fine on Linux and reports a nonsense size, so insist on a regular file.
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(file);
        error = std::string(path) + ": not a regular file";
        return false;
    }
    if (info.st_size > maxBytes) {
        std::fclose(file);
        error = std::string(path) + ": " + tooLargeReason(info.st_size, maxBytes);
        return false;
    }
    bytes.resize(static_cast<size_t>(info.st_size));
    // An empty file succeeds with an empty vector: 0 bytes asked for, 0 read.
    const bool readOk = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (!readOk) {
        // ferror needs the stream still open, so the message is made before fclose.
        error = std::string(path) + ": cannot read: " +
                (std::ferror(file) ? std::strerror(errno) : "file shrank while being read");
        bytes.clear();
    }
    std::fclose(file);
    return readOk;
}
