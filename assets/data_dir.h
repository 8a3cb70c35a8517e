// assets/data_dir.h: where the show's files are, for every reader of them. data/ in the working
// folder when there is one (as in a checkout's build/), otherwise the kit installed beside the
// program: <prefix>/share/demo/data for <prefix>/bin/demo. Any thread; each call looks afresh.
#pragma once

#include <string>

// The kit's folder with a trailing slash: "data/", or the installed one as an absolute path.
// False when neither is there, with error naming both places.
bool findDataDir(std::string& dir, std::string& error);
// The same for a program at programFile (absolute, symlinks resolved); findDataDir passes its own.
bool findDataDirFor(const std::string& programFile, std::string& dir, std::string& error);
// A file of the kit by its name: "data/obj2.sex" when ./data is there, and when no kit is found
// at all, so that the readers' messages name their files as they always have.
std::string dataPath(const char* name);
