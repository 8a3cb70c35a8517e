// platform/heap.h: where the loaders' memory comes from. keepLargeBlocksInHeap() once, before the
// first file is read; any thread.
#pragma once

// Start-up allocates and frees blocks of 100 KB to a few MB on several threads (file bytes,
// pictures, mip levels, the driver's texture memory). From this call on such blocks come from
// malloc's heaps, where a freed one serves the next, rather than each from a mapping of its own
// whose first touch faults page by page and whose unmapping interrupts every processor the
// process runs on. glibc's malloc (platform/linux/heap.cpp); elsewhere it does nothing.
void keepLargeBlocksInHeap();
