// platform/system_texts.h on Windows: what the zip holds and a Windows user has. The kit is the
// data folder beside the programs; demo-assets, which makes it, is not in the zip.
#include "platform/system_texts.h"

// Adjacent literals join into one string, so each printed line must carry its own newline, the
// last one included.
const char kDemoKitHelp[] =
    "Plays the show full screen at 800 x 600 from the files in the data folder beside\n"
    "demo.exe, or from .\\data in the working folder when that holds them all; as --fit\n"
    "plays it where the screen cannot switch to 800 x 600, with a line saying why. Escape\n"
    "ends it.\n";

// Every backslash is doubled for the compiler: the share at the end prints with two before server
// and one before share.
const char kCaptureKitHelp[] =
    "It reads the show's files from the data folder beside demo-capture.exe, or from .\\data\n"
    "in the working folder when that holds them all. DIR and FILE may be written with \\ or /,\n"
    "on any drive or share (\\\\server\\share\\...).\n";

// The statuses are 128 plus the C runtime's signal numbers: SIGINT is 2, giving 130, and SIGBREAK
// is 21, giving 149. They and the hidden name's prefix are plain text here, so changing either in
// the program means changing it here by hand.
const char kCaptureOutputHelp[] =
    "Ctrl-C, Ctrl-Break and closing its console stop it, leaving nothing written, with exit\n"
    "status 128 + the signal's number (130 for Ctrl-C, 149 for Ctrl-Break); a span outside\n"
    "the show is a usage error (exit status 2).\n"
    "Every output is made on its own drive under a hidden name, .demo-capture-partial-...\n"
    "(inside an existing DIR), and appears only when complete: into an existing DIR once every\n"
    "name it will write has been checked, frames of the same number replaced. An existing FILE\n"
    "is replaced, with a line saying so as the run starts. A run killed outright (Task\n"
    "Manager's End task) leaves its hidden name behind; the next run writing to the same\n"
    "folder removes it and says so.\n";

// Opens with a semicolon and ends without a newline, to read as the tail of a message.
const char kKitRemedy[] = "; put the data folder from the zip back beside the programs";

// One line in two pieces: the space closing the first keeps the words apart.
const char kNoEncoder[] =
    "ffmpeg.exe is neither beside demo-capture.exe nor on PATH; --video needs it (ffmpeg's "
    "Windows build: put its ffmpeg.exe beside demo-capture.exe)";
