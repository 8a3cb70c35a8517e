// platform/child_process.h: the processes a tool starts, each with one pipe: copies of this
// program started with arguments, whose standard output the parent reads, and other programs
// (the encoder), whose standard input it writes; their stop and reaping; and the requests to stop
// (SIGINT, SIGTERM, SIGHUP; a console's control events where there are no signals). A child dies
// with its parent however the parent ends. Main thread, unless a line says otherwise.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Stop requests carry the numbers POSIX gives their signals: 2 interrupt, 15 terminate, 1 hang-up;
// on Windows Ctrl-C is 2, a closed console 1, Ctrl-Break 21 (SIGBREAK, the C runtime's number).
void catchStopSignals();             // first in main, before SDL starts
int stopSignal();                    // the first request caught, 0 while none; any thread
std::string signalName(int signal);  // "SIGSEGV"

using ChildId = int;  // the implementation's own number for a child; below 0 when none

// This program again, with args after its name: its standard output a pipe that readChild
// reads, its standard input and error the parent's. Below 0 with the reason in error.
ChildId startOwnCopy(const std::vector<std::string>& args, std::string& error);
// The program at path with args (args[0] its name): its standard input a pipe that writeChild
// fills, its output and error the parent's; lowered (niceness 10) when `lowered`.
ChildId startProgram(const std::string& path, const std::vector<std::string>& args, bool lowered,
                     std::string& error);
bool findProgram(const char* name, std::string& path);  // in PATH

// Up to size bytes of the child's output; 0 at its end, or as soon as a stop is caught.
size_t readChild(ChildId child, void* bytes, size_t size);
// All of size bytes to the child's input; false with "it stopped reading" when the child has
// closed it, or the system's reason. Any one thread for each child (the encoder's writer).
bool writeChild(ChildId child, const void* bytes, size_t size, std::string& error);
void closeChildPipe(ChildId child);  // our end of its pipe: end of input, or no more reading
void stopChild(ChildId child);       // asks it to end (SIGTERM)
void killChild(ChildId child);       // ends it now (SIGKILL)

struct ChildEnd {
    int status;        // the exit status, or 128 + the signal that ended it
    bool killed;       // ended by a signal, not by exiting
    std::string text;  // "exit status 3", "was killed by SIGSEGV"
};
// Waits for all of children and reaps them. Once a stop is caught they are asked to stop, or
// killed at once when `killAtStop`, and any still there a second later are killed; with
// `stopOnFailure` the first to end with a status other than 0 has the others stopped so too.
// ends[i] is how children[i] ended; a child that never started has status 127. Returns the
// index of the first child seen to end with a status other than 0, or -1.
int waitChildren(const std::vector<ChildId>& children, bool killAtStop, bool stopOnFailure,
                 std::vector<ChildEnd>& ends);

// In a copy started by startOwnCopy: all of size bytes to the parent; false once it has stopped
// reading, with the reason. Any one thread.
bool writeToParent(const void* bytes, size_t size, std::string& error);
void lowerThisThread();  // the calling thread at niceness 10, below the rasteriser's
