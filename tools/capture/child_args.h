// tools/capture/child_args.h: the command line of a copy of demo-capture that another one starts
// for a job or a fresh process of the bench: "--child KIND NAME=VALUE ...", made by the parent
// and read back by the copy. Internal: --help does not list it.
#pragma once

#include <map>
#include <string>
#include <vector>

constexpr char kChildOption[] = "--child";

struct ChildArgs {
    std::string kind;
    std::map<std::string, std::string> values;
};

std::vector<std::string> childCommandLine(const ChildArgs& args);  // after the program's name
// argv[1] is kChildOption; false with the first malformed word.
bool readChildArgs(int argc, char** argv, ChildArgs& args, std::string& error);
std::string decimalText(double value);  // every bit of it, for childNumber to read back
// The named value; false (with the name in error) when it is missing or not a number.
bool childNumber(const ChildArgs& args, const char* name, double& value, std::string& error);
bool childInt(const ChildArgs& args, const char* name, int& value, std::string& error);
// The copy started, its standard output read to the end into output, and reaped: its exit status.
int runChildCopy(const ChildArgs& args, std::string& output);
