// quietSoundLibrary (platform/audio.h) on Linux: ALSA prints a line of its own for every step of
// a device it cannot open (nine without a sound card) before SDL gives up on it. SDL loads the
// library itself, so it is opened here too, and stays open: the handler belongs to the one copy
// both of us get. No header of ALSA's is needed, nor a link to it.
#include <dlfcn.h>

#include "platform/audio.h"

using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);

static void dropAlsaError(const char*, int, const char*, int, const char*, ...) {}

void quietSoundLibrary() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;  // no ALSA: nothing to say anything
    using SetHandler = int (*)(AlsaErrorHandler);
    const auto setHandler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (setHandler) setHandler(dropAlsaError);
}
