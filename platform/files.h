// platform/files.h: outputs made under a private name and moved into place once complete, the
// system's way. Paths are UTF-8 (on Windows too, where the manifest makes it the code page). Any
// thread.
#pragma once

#include <string>

// Creates a new empty file or folder named `name` with its trailing XXXXXX made unique, which
// only this user may open; false with the system's reason.
bool createUniqueFile(std::string& name, std::string& error);
bool createUniqueFolder(std::string& name, std::string& error);
// Gives such a file or folder `mode`, or with a mode below 0 the permissions a plain new one gets
// (the umask's); Windows has no such bits to give.
void givePermissions(const std::string& path, bool folder, int mode);
// Renames `from` to `to`, replacing a file already at `to`; false with the system's reason.
bool moveIntoPlace(const std::string& from, const std::string& to, std::string& error);
