// platform/paths.h: a path's folder and the joining of names, as the system reads paths: on
// Windows `\` and `/` both separate and a path may open with a drive ("C:", "C:\") or a share
// ("\\server\share\"); elsewhere only `/` separates. Pure string work; any thread.
#pragma once

#include <cstddef>
#include <string>

enum class PathStyle { posix, windows };
extern const PathStyle kSystemPathStyle;  // the running system's; set by its own files

// How much of path is its root, which no folder above it has: "/" , "C:\", "C:", "\\srv\share\".
size_t pathRootLength(const std::string& path, PathStyle style = kSystemPathStyle);
// The folder a name in path lies in: "." for a bare name, the root for a name just under it.
std::string folderOf(const std::string& path, PathStyle style = kSystemPathStyle);
// The name in folder ("." gives the name alone), joined with the separator the folder already
// uses, so that a message shows one style ("C:\kit\data\obj2.sex", "C:/kit/data/obj2.sex").
std::string inFolder(const std::string& folder, const std::string& name,
                     PathStyle style = kSystemPathStyle);
// path without the separators it ends in, its root kept whole ("frames/" -> "frames", "C:\").
std::string withoutTrailingSeparators(std::string path, PathStyle style = kSystemPathStyle);
