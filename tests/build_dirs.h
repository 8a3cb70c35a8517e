// The build tree (data/, the programs) and the source tree (tests/golden/) of the build that made
// this test. They live in build_dirs.cpp alone, so that every other test object is the same in any
// clone and a clone in another folder takes them from ccache.
#pragma once

extern const char* const kBinaryDir;
extern const char* const kSourceDir;
