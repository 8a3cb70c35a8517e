// platform/heap.h on the page: the wasm heap is one block that only grows; nothing to set.
#include "platform/heap.h"

void keepLargeBlocksInHeap() {}
