// demo-assets: writes every data file the show loads. Each file goes to a temporary name first
// and is renamed into place, so an interrupted run never leaves a half-written file.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "tools/demo_assets/kit.h"

static const char kUsage[] =
    "usage: demo-assets [--contact-sheet FILE.png] [OUTDIR]\n"
    "  OUTDIR                   write the meshes, the nineteen pictures and the soundtrack there\n"
    "  --contact-sheet FILE.png also write one PNG of all pictures with their names\n"
    "  --help                   show this text\n"
    "  --version                the program's version\n";

// Leaves path as it was on every failure and removes the temporary once it has been created. The
// temporary's name is fixed, so two runs writing the same path at once would share it.
static bool writeFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes,
                            std::string& error) {
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        error = temporary + ": cannot create: " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Saved at once, because fclose below may overwrite errno.
    const int writeErrno = errno;
    // fclose comes first in the condition so that it runs even after a short write. It also
    // flushes buffered bytes, so a full disk may show up only here.
    if (std::fclose(file) != 0 || !written) {
        error = temporary + ": cannot write: " + std::strerror(written ? errno : writeErrno);
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = path + ": cannot rename " + temporary + " into place: " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// Counts and reports a file only once it has its final name, so files never includes a failed one.
static bool writeKitFile(const std::string& directory, const std::string& name,
                         const std::vector<uint8_t>& bytes, int& files, std::string& error) {
    const std::string path = directory + "/" + name;
    if (!writeFileAtomic(path, bytes, error)) return false;
    std::printf("demo-assets: %-34s %9zu bytes\n", path.c_str(), bytes.size());
    // When stdout is a pipe or a file it is normally buffered in full; flushing shows progress
    // while the slower steps run.
    std::fflush(stdout);
    ++files;
    return true;
}

// Stops at the first failure; files already renamed into place stay there, each of them complete.
static bool writeKit(const std::string& directory, const std::vector<Picture>& pictures, int& files,
                     std::string& error) {
    std::error_code code;
    // A directory that already exists is not an error here, so a run can refresh an earlier one's
    // files.
    std::filesystem::create_directories(directory, code);
    if (code) {
        error = directory + ": cannot create the directory: " + code.message();
        return false;
    }
    const struct {
        const char* name;
        std::vector<uint8_t> (*make)();
    } meshFiles[] = {
        {"obj1.sex", makeTowerFile},
        {"obj2.sex", makeKnotFile},
        {"obj3.sex", makeOrnamentFile},
        {"bla.sex", makeHeadFile},
    };
    // Each mesh is generated only when its turn comes, and its bytes are freed before the next is
    // made.
    for (const auto& mesh : meshFiles) {
        if (!writeKitFile(directory, mesh.name, mesh.make(), files, error)) return false;
    }
    for (const Picture& picture : pictures) {
        std::vector<uint8_t> jpeg;
        if (!encodePicture(picture, jpeg, error)) return false;
        if (!writeKitFile(directory, picture.name, jpeg, files, error)) return false;
    }
    std::vector<uint8_t> mp3;
    // The music is synthesized last, so an earlier failure costs no time on it.
    if (!encodeMp3(synthesizeMusic(), mp3, error)) return false;
    return writeKitFile(directory, "untitled.mp3", mp3, files, error);
}

int main(int argc, char** argv) {
    std::string outDirectory;
    std::string sheetPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Arguments are handled in order, so --help takes effect only if nothing before it was
        // refused.
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            printVersion("demo-assets");
            return 0;
        }
        if (arg == "--contact-sheet") {
            if (i + 1 >= argc)
                return reportUsageError("demo-assets", "--contact-sheet needs a file name");
            // The next argument is taken as it stands, even if it starts with a dash; when the
            // option is repeated, the last name wins.
            sheetPath = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            return reportUsageError("demo-assets", "unknown option '" + echoed(arg) + "'");
        } else if (outDirectory.empty()) {
            outDirectory = arg;
        } else {
            return reportUsageError(
                "demo-assets",
                "more than one OUTDIR ('" + echoed(outDirectory) + "' and '" + echoed(arg) + "')");
        }
    }
    if (outDirectory.empty() && sheetPath.empty())
        return reportUsageError("demo-assets", "nothing to do: give OUTDIR or --contact-sheet");

    const auto started = std::chrono::steady_clock::now();
    std::vector<Picture> pictures;
    // Rendered once for both outputs. With --contact-sheet alone, this is the only generating work
    // done: no meshes and no music.
    for (int i = 0; i < pictureCount(); ++i) pictures.push_back(makePicture(i));
    int files = 0;
    std::string error;
    // The kit goes first, and if it fails no contact sheet is attempted.
    if (!outDirectory.empty() && !writeKit(outDirectory, pictures, files, error)) {
        std::fprintf(stderr, "demo-assets: %s\n", error.c_str());
        return 1;
    }
    if (!sheetPath.empty()) {
        // A failure here still returns 1, though the kit's files, if asked for, are already in
        // place.
        if (!writeContactSheet(sheetPath.c_str(), pictures, error)) {
            std::fprintf(stderr, "demo-assets: %s\n", error.c_str());
            return 1;
        }
        std::printf("demo-assets: %s (contact sheet)\n", sheetPath.c_str());
        ++files;
    }
    // A steady clock is used so that a change of the system time during the run cannot distort the
    // figure.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("demo-assets: %d files in %.1f s\n", files, seconds);
    return 0;
}
