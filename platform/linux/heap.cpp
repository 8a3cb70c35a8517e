// platform/heap.h on Linux, where the C library is glibc; another one keeps its own ways.
#include "platform/heap.h"

#include <malloc.h>

void keepLargeBlocksInHeap() {
#if defined(__GLIBC__)
    // Above every block the start-up allocates but a forged picture's; glibc takes at most 32
    // MB. Setting it also stops glibc from moving the threshold by itself.
    constexpr int kMapThresholdBytes = 16 << 20;
    mallopt(M_MMAP_THRESHOLD, kMapThresholdBytes);
#endif
}
