// The three programs' command lines as a user meets them: --version gives project()'s version, and
// a usage error is one line saying what is wrong and where to look, whatever it was given.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "build_dirs.h"
#include "scratch_dir.h"

namespace {

struct ProgramRun {
    int status;
    std::string out, err;
};

std::string readText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The program of the build tree, run in it (where its data/ is) with no display.
ProgramRun runProgram(const std::string& program, const std::string& args) {
    const ScratchDir scratch;
    const std::filesystem::path out = scratch.path / "out", err = scratch.path / "err";
    const std::string command = std::string("cd '") + kBinaryDir + "' && env -u DISPLAY ./" +
                                program + " " + args + " >'" + out.string() + "' 2>'" +
                                err.string() + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(out), readText(err)};
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

const char* const kPrograms[] = {"demo", "demo-capture", "demo-assets"};

}  // namespace

// The version is written once, in project(); each program prints it in GNU's form, and its --help
// names the option.
TEST(CommandLine, VersionIsTheProjectsInEveryProgram) {
    const std::string cmake = readText(std::filesystem::path(kSourceDir) / "CMakeLists.txt");
    // No std::regex: GCC 12 warns inside <regex> in the sanitizer build, which -Werror stops.
    const std::string key = "project(demo VERSION ";
    const size_t at = cmake.find(key);
    ASSERT_NE(at, std::string::npos) << "no project(demo VERSION ...) in CMakeLists.txt";
    const size_t from = at + key.size();
    const std::string version =
        cmake.substr(from, cmake.find_first_not_of("0123456789.", from) - from);
    ASSERT_FALSE(version.empty()) << "no version after " << key;
    for (const char* program : kPrograms) {
        SCOPED_TRACE(program);
        const ProgramRun run = runProgram(program, "--version");
        EXPECT_EQ(run.status, 0) << run.err;
        const std::vector<std::string> lines = linesOf(run.out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], std::string(program) + " (demo) " + version);
        EXPECT_EQ(run.err, "");
        const ProgramRun help = runProgram(program, "--help");
        EXPECT_EQ(help.status, 0) << help.err;
        EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
    }
}

// Exit status 2, nothing on stdout, and on stderr exactly "PROGRAM: what is wrong" and the
// pointer to --help; what is quoted back is cut, so a huge argument gives a short line.
TEST(CommandLine, UsageErrorsAreOneLineAndAPointerToHelp) {
    const std::string huge(5000, '7');
    const struct {
        const char* program;
        std::string args;
        std::string says;  // within the first line
    } cases[] = {
        {"demo", "--full", "unknown argument '--full'"},
        {"demo", "--window --fit", "give --window or --fit once"},
        {"demo", "--from", "a time must follow"},
        {"demo", "--from 1:60", "--from 1:60: not a time"},
        {"demo", "--from " + huge, "--from 7777"},
        {"demo", "--" + huge, "unknown argument '--777"},
        {"demo-capture", "--size 1921x1080 --video o.mp4", "--video wants an even width"},
        {"demo-capture", "--out f --from " + huge,
         "--from wants seconds (72, 72.5) or minutes and seconds (1:12), not '7777"},
        {"demo-capture", "--out f --from 500", "--from 500 is past the end of the show"},
        {"demo-capture", "--out f --size " + huge, "--size wants WIDTHxHEIGHT"},
        {"demo-capture", "--out f --jobs " + huge, "--jobs wants a"},
        {"demo-capture", "--" + huge, "unknown argument '--777"},
        {"demo-capture", "", "nothing to do"},
        {"demo-assets", "", "nothing to do"},
        {"demo-assets", "--bogus", "unknown option '--bogus'"},
        {"demo-assets", "a b", "more than one OUTDIR"},
        {"demo-assets", "a " + huge, "more than one OUTDIR"},
    };
    for (const auto& c : cases) {
        const std::string label = std::string(c.program) + " " + c.args.substr(0, 40);
        const ProgramRun run = runProgram(c.program, c.args);
        EXPECT_EQ(run.status, 2) << label << ": " << run.err;
        EXPECT_EQ(run.out, "") << label;
        const std::vector<std::string> lines = linesOf(run.err);
        ASSERT_EQ(lines.size(), 2u) << label << ": " << run.err.substr(0, 2000);
        EXPECT_EQ(lines[0].rfind(std::string(c.program) + ": ", 0), 0u)
            << label << ": " << lines[0];
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << label << ": " << lines[0];
        EXPECT_LT(lines[0].size(), 200u) << label << ": the argument is echoed whole";
        EXPECT_EQ(lines[1], std::string("Try '") + c.program + " --help'.") << label;
    }
}
