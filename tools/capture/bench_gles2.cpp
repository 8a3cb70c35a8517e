// The GLES 2 build has no benchmark: every figure of it is a ratio to a fragment count from a
// GL_SAMPLES_PASSED query, which OpenGL ES 2 does not have.
#include <cstdio>

#include "tools/capture/bench.h"

int runBench(const CaptureRequest&, bool) {
    std::fprintf(stderr,
                 "demo-capture: --bench counts fragments with GL 1.1's queries, which this build "
                 "(the GLES 2 layer) lacks; run the default build's demo-capture --bench\n");
    return 1;
}

int runBenchChild(const ChildArgs&) {
    return runBench(CaptureRequest{}, false);
}
