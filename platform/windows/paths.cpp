// platform/paths.h on Windows: `\` and `/` separate, and paths open with drives and shares.
#include "platform/paths.h"

const PathStyle kSystemPathStyle = PathStyle::windows;
