// tools/capture/staged_output.h: an output made under a temporary name on its own filesystem and
// given its name only when complete, so that a stop or a failure leaves nothing half written and
// nothing is copied between filesystems at the end. A run killed outright leaves its temporary
// behind; the next run that stages in that folder removes it.
#pragma once

#include <string>
#include <vector>

struct StagedOutput {
    std::string path;    // the name asked for, as messages give it
    std::string target;  // where it goes: for a file, the end of the links it names
    std::string temp;    // where it is made meanwhile, on the target's filesystem
    bool directory;
    bool merge;      // a directory that exists: the names written are moved into it one by one
    bool replacing;  // a file that exists, replaced once the new one is complete
    int mode;        // the replaced file's permissions, kept
};

// Checks that the output can be written and makes the temporary file or directory; names are
// what a directory will hold, each checked against what the directory has already. Says when
// it will replace a file, or files in the directory; with noClobber that is an error instead.
// False with a message naming the output, with nothing changed.
bool stageOutput(const std::string& requested, bool directory,
                 const std::vector<std::string>& names, bool noClobber, StagedOutput& out,
                 std::string& error);
void discardOutput(const StagedOutput& out);
// Moves it into place: an existing directory keeps its other files; a file named through a link
// replaces the link's target, and the link stays.
bool commitOutput(const StagedOutput& out, std::string& error);
// The exit code of a staged output's end: a stop or a failure removes what was written, and says
// why (stoppedStatus, or the error).
int endOutput(const StagedOutput& out, bool ok, const std::string& error);
