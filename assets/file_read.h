// assets/file_read.h: whole files into memory for the asset parsers, in one read. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Sizes no file of the kind comes near (the kit's largest: a 1.1 MB mesh file, a 32 kB picture,
// a 3.4 MB soundtrack), so that a huge or sparse file is refused before anything is allocated.
constexpr int64_t kMaxMeshFileBytes = int64_t{64} << 20;
constexpr int64_t kMaxPictureFileBytes = int64_t{16} << 20;
constexpr int64_t kMaxSoundtrackBytes = int64_t{256} << 20;

// error names the file and the system's reason, or the size that is over maxBytes.
bool readWholeFile(const char* path, int64_t maxBytes, std::vector<uint8_t>& bytes,
                   std::string& error);
// Why a file of size bytes, over maxBytes, is refused (without its name).
std::string tooLargeReason(int64_t size, int64_t maxBytes);
