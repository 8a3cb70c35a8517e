// Prints the frames the golden tests look at, one line "scene frame" per scene: the middle of
// each scene's first appearance on the virtual clock at 60 fps with the kit in ./data. The
// browser tests load these frames in the page's deterministic mode and hold them to
// tests/golden/. Run from build/.
#include <cstdio>
#include <string>

#include "render/frame_state.h"
#include "tools/capture/capture.h"

int main() {
    ShowPlan plan;
    std::string audioPath;
    loadShowPlan(60, plan, audioPath);
    if (audioPath.empty()) {
        std::fprintf(stderr, "web_golden_frames: no readable soundtrack in ./data\n");
        return 1;
    }
    for (int scene = 1; scene <= kSceneCount; ++scene) {
        const int middle = sceneMiddleFrame(plan, scene);
        if (middle != 0) std::printf("%d %d\n", scene, middle);
    }
    return 0;
}
