// pinLoadedLibraries (platform/window.h) on Linux: every shared object loaded so far is opened
// again with RTLD_NODELETE, so that closing it later leaves it mapped.
#include <dlfcn.h>
#include <link.h>

#include "platform/window.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerBuild = true;
#else
constexpr bool kSanitizerBuild = false;
#endif

static int pinLibrary(dl_phdr_info* info, size_t, void*) {
    if (info->dlpi_name && *info->dlpi_name) {
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
    return 0;
}

void pinLoadedLibraries() {
    if (kSanitizerBuild) dl_iterate_phdr(pinLibrary, nullptr);
}
