// assets/data_dir.h: where the show's files are, for every reader of them. ./data when it holds
// the kit (as a checkout's build/ does), otherwise the kit installed beside the program:
// <prefix>/share/demo/data for <prefix>/bin/demo. Any thread; each call looks afresh.
#pragma once

#include <string>

// The kit's folder with a trailing separator: "data/" (on Windows "data\"), or the installed one
// as an absolute path.
// ./data serves when it holds every mesh and picture the show loads (the soundtrack it can play
// without). False when neither place serves, with error naming both and what each lacks. When a
// ./data that does not serve was passed over for the installed kit, passedOver says so and why.
bool findDataDir(std::string& dir, std::string& error, std::string* passedOver = nullptr);
// The same for a program at programFile (absolute, symlinks resolved); findDataDir passes its own.
bool findDataDirFor(const std::string& programFile, std::string& dir, std::string& error,
                    std::string* passedOver = nullptr);
// A file of the kit by its name: "data/obj2.sex" (on Windows "data\obj2.sex") when ./data
// serves, and when no kit is found at all, so that the readers' messages name their files as they
// always have.
std::string dataPath(const char* name);
