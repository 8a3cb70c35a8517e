/*
 * Splits and joins paths as plain strings, without asking the file system. pathRootLength measures
 * the part that must survive, and the other functions use it as the floor below which they neither
 * cut nor add a separator.
 */
#include "platform/paths.h"

// A backslash is an ordinary character of a name in the posix style.
static bool isSeparator(char c, PathStyle style) {
    return c == '/' || (style == PathStyle::windows && c == '\\');
}

static bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

size_t pathRootLength(const std::string& path, PathStyle style) {
    if (style == PathStyle::posix) return !path.empty() && path[0] == '/' ? 1 : 0;
    const size_t size = path.size();
    if (size >= 2 && isSeparator(path[0], style) && isSeparator(path[1], style)) {
        // \\server\share\ (and \\?\C:\, whose "server" is the ?): the share's separator too.
        size_t at = 2;
        // Two rounds, server then share: "\\srv\share\dir" stops after 6 characters, then after
        // 12, which is the root. A path that ends early counts whole.
        for (int part = 0; part < 2; ++part) {
            while (at < size && !isSeparator(path[at], style)) ++at;
            if (at < size) ++at;
        }
        return at;
    }
    // "C:\x" has a root of 3, "C:x" one of 2.
    if (size >= 2 && isLetter(path[0]) && path[1] == ':')
        return size >= 3 && isSeparator(path[2], style) ? 3 : 2;
    return size >= 1 && isSeparator(path[0], style) ? 1 : 0;
}

// Three cuts from the end: "/a//b/" shrinks to "/a//b", "/a//" and then "/a", while "/a" stops at
// its root "/".
std::string folderOf(const std::string& path, PathStyle style) {
    const size_t root = pathRootLength(path, style);
    size_t end = path.size();
    while (end > root && isSeparator(path[end - 1], style)) --end;   // "frames/" names frames
    while (end > root && !isSeparator(path[end - 1], style)) --end;  // the name
    while (end > root && isSeparator(path[end - 1], style)) --end;   // the separators before it
    if (end == 0) return ".";
    return path.substr(0, end);
}

std::string inFolder(const std::string& folder, const std::string& name, PathStyle style) {
    // The empty test also guards back() below, which needs a character.
    if (folder.empty() || folder == ".") return name;
    if (isSeparator(folder.back(), style) || pathRootLength(folder, style) == folder.size())
        return folder + name;  // a root: "/", "C:\", or "C:" (the drive's own working folder)
    char separator = '/';
    if (style == PathStyle::windows) {
        // The last separator decides in a mixed path: "C:\kit/data" is joined with "/", and a bare
        // "kit" with a backslash.
        const size_t last = folder.find_last_of("/\\");
        separator = last == std::string::npos ? '\\' : folder[last];
    }
    return folder + separator + name;
}

std::string withoutTrailingSeparators(std::string path, PathStyle style) {
    const size_t root = pathRootLength(path, style);
    while (path.size() > root && isSeparator(path.back(), style)) path.pop_back();
    return path;
}
