// assets/file_read.h: whole files into memory for the asset parsers, in one read. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// error names the file and the system's reason.
bool readWholeFile(const char* path, std::vector<uint8_t>& bytes, std::string& error);
