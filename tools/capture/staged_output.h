// tools/capture/staged_output.h: an output made under a temporary name beside its own and given
// its name only when complete, so that a stop or a failure leaves nothing half written.
#pragma once

#include <string>

struct StagedOutput {
    std::string path, temp;  // the name asked for, and where it is made meanwhile
    bool directory;
};

// Makes the temporary file or directory; false with a message naming the output.
bool stageOutput(const std::string& requested, bool directory, StagedOutput& out,
                 std::string& error);
void discardOutput(const StagedOutput& out);
// Renames it into place; an existing directory keeps its other files.
bool commitOutput(const StagedOutput& out, std::string& error);
// The exit code of a staged output's end: a stop or a failure removes what was written, and says
// why (stoppedStatus, or the error).
int endOutput(const StagedOutput& out, bool ok, const std::string& error);
