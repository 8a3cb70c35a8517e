/*
 * Turns two macros, which the compile command must define, into linkable constants; without the
 * header's extern declarations, const would keep them local here.
 */
#include "build_dirs.h"

const char* const kBinaryDir = DEMO_BINARY_DIR;
const char* const kSourceDir = DEMO_SOURCE_DIR;
