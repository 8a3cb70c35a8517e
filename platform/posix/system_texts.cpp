// platform/system_texts.h on Linux (and in the browser, which shows none of them): a Debian
// system's words.
#include "platform/system_texts.h"

// A namespace-scope const is private to its file unless declared extern first, so the include
// above must stay for other files to link to these texts.
const char kDemoKitHelp[] =
    "Plays the show full screen at 800 x 600 from the files in ./data (made by\n"
    "'demo-assets data'), or where ./data lacks any, from the kit installed with the\n"
    "program (PREFIX/share/demo/data for PREFIX/bin/demo); as --fit plays it where the\n"
    "screen cannot switch to 800 x 600, with a line saying why. Escape ends it.\n";

const char kCaptureKitHelp[] =
    "It reads the show's files from ./data ('demo-assets data' makes them), or where ./data\n"
    "lacks any, from the kit installed with it (PREFIX/share/demo/data for\n"
    "PREFIX/bin/demo-capture).\n";

// The signal statuses work out as 129 for SIGHUP (1), 130 for SIGINT (2) and 143 for SIGTERM (15).
// The hidden name's prefix is plain text here, so renaming it where it is made means editing this
// too.
const char kCaptureOutputHelp[] =
    "SIGINT, SIGTERM and SIGHUP stop it, leaving nothing written, with exit status 128 + the\n"
    "signal; a span outside the show is a usage error (exit status 2).\n"
    "Every output is made on its own filesystem under a hidden name, .demo-capture-partial-...\n"
    "(inside an existing DIR), and appears only when complete: into an existing DIR once every\n"
    "name it will write has been checked, frames of the same number replaced. An existing FILE\n"
    "is replaced, with a line saying so as the run starts; through a symbolic link its target\n"
    "is, and the link stays. A run killed outright leaves its hidden name behind; the next\n"
    "run writing to the same folder removes it and says so.\n";

// Starts with a semicolon and has no newline, because it continues a message already begun.
const char kKitRemedy[] = "; make one with 'demo-assets data'";

const char kNoEncoder[] = "ffmpeg is not in PATH; --video needs it (Debian package ffmpeg)";
