/*
 * Carries a job's named values to a copy of the program as plain command-line words, and back.
 * childCommandLine and readChildArgs mirror each other, so a change to the word form belongs in
 * both. childNumber and childInt parse single values from the map only when asked, and
 * runChildCopy is the parent's side, from start to exit status.
 */
#include "tools/capture/child_args.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/child_process.h"

std::vector<std::string> childCommandLine(const ChildArgs& args) {
    std::vector<std::string> words = {kChildOption, args.kind};
    for (const auto& value : args.values) words.push_back(value.first + "=" + value.second);
    return words;
}

bool readChildArgs(int argc, char** argv, ChildArgs& args, std::string& error) {
    if (argc < 3 || std::strcmp(argv[1], kChildOption) != 0) {
        error = std::string(kChildOption) + " wants a kind of work";
        return false;
    }
    args.kind = argv[2];
    args.values.clear();
    for (int i = 3; i < argc; ++i) {
        // The first '=' splits, so a=b=c gives a the value b=c. An empty value passes, an empty
        // name does not, and a repeated name keeps its last value.
        const char* equals = std::strchr(argv[i], '=');
        if (!equals || equals == argv[i]) {
            error = std::string(kChildOption) + ": '" + argv[i] + "' is not NAME=VALUE";
            return false;
        }
        args.values[std::string(argv[i], static_cast<size_t>(equals - argv[i]))] = equals + 1;
    }
    return true;
}

std::string decimalText(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

bool childNumber(const ChildArgs& args, const char* name, double& value, std::string& error) {
    const auto found = args.values.find(name);
    // An empty text is refused here because strtod would stop at its terminator and let it pass as
    // 0.
    if (found != args.values.end() && !found->second.empty()) {
        char* end = nullptr;
        errno = 0;
        value = std::strtod(found->second.c_str(), &end);
        // Refuses 1e999 (ERANGE), 12x (end stops at the x), and inf or nan, which strtod itself
        // accepts.
        if (errno == 0 && *end == '\0' && std::isfinite(value)) return true;
    }
    error = std::string(kChildOption) + " " + args.kind + " wants a number " + name;
    return false;
}

bool childInt(const ChildArgs& args, const char* name, int& value, std::string& error) {
    double number = 0.0;
    if (!childNumber(args, name, number, error)) return false;
    // 2e9 lies below INT_MAX, 2147483647, so the cast below stays in range.
    if (number != std::floor(number) || std::fabs(number) > 2e9) {
        error = std::string(kChildOption) + " " + args.kind + " wants a whole " + name;
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

int runChildCopy(const ChildArgs& args, std::string& output) {
    output.clear();
    std::string error;
    const ChildId child = startOwnCopy(childCommandLine(args), error);
    if (child < 0) {
        std::fprintf(stderr, "demo-capture: cannot start a process of its own: %s\n",
                     error.c_str());
        return 127;
    }
    // Read to the end before waiting: a child blocked on a full pipe would never exit.
    char chunk[4096];
    // A stop ends the reading; waitChildren then passes it on and gives the child its second.
    while (const size_t got = readChild(child, chunk, sizeof chunk)) output.append(chunk, got);
    std::vector<ChildEnd> ends;
    waitChildren({child}, false, false, ends);
    return ends[0].status;
}
