#include "tools/capture/bench.h"

int runBench(const CaptureRequest&) { return 0; }
