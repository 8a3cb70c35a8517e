// platform/paths.h on Linux and in the browser: only `/` separates.
#include "platform/paths.h"

const PathStyle kSystemPathStyle = PathStyle::posix;
