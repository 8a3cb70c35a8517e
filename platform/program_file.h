// platform/program_file.h: where this program's own executable lies, so that what was installed
// beside it can be found. Any thread.
#pragma once

#include <string>

// The executable's absolute path, symlinks resolved; false with the system's reason.
bool findProgramFile(std::string& path, std::string& error);
