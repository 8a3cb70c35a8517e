// quietSoundLibrary (platform/audio.h) on Windows: its sound services print nothing of their own.
#include "platform/audio.h"

void quietSoundLibrary() {}
