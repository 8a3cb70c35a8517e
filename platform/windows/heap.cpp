// platform/heap.h on Windows: the C runtime's malloc takes no such setting; nothing to set.
#include "platform/heap.h"

void keepLargeBlocksInHeap() {}
