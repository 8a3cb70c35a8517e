// What the page's bench reads of the frames shown, per scene: how many, over how much heard music,
// and what the GL layer sent to WebGL for them; and per scene change, how the first frame of the
// new scene stood against the music. Main thread (the page's only one).
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gles2/layer.h"
#include "platform/web/page.h"

namespace {

struct SceneFigures {
    double frames, heardBytes, draws, uploadBytes, largestUpload;
};

std::vector<SceneFigures> figures;  // by scene number; [0] unused
LayerCounts lastCounts;
uint32_t lastHeard;

struct SceneChange {
    int scene;
    double msPastRow;
    double handedMs;  // performance.now() when the frame pass that drew it returned
};
std::vector<SceneChange> changes;
std::vector<SceneCue> timelineCues;
uint32_t musicByteRate;
int lastScene;  // of the last frame counted; 0 before the first

// The first frame of a new scene: how far the music heard had gone past the row that brought that
// scene in, nearest to now.
void countSceneChange(int scene, uint32_t heardBytes) {
    const SceneCue* nearest = nullptr;
    const auto distance = [&](const SceneCue& cue) {
        return std::llabs(int64_t{cue.position} - int64_t{heardBytes});
    };
    for (const SceneCue& cue : timelineCues) {
        if (cue.scene != scene) continue;
        if (!nearest || distance(cue) < distance(*nearest)) nearest = &cue;
    }
    if (!nearest) return;
    const double msPastRow =
        (static_cast<double>(heardBytes) - nearest->position) * 1000.0 / musicByteRate;
    changes.push_back({scene, msPastRow, emscripten_get_now()});
}

}  // namespace

void startCountingFrames(int sceneCount, const SceneCue* cues, int cueCount, uint32_t byteRate) {
    figures.assign(static_cast<size_t>(sceneCount) + 1, SceneFigures{});
    readLayerCounts(lastCounts);  // the start-up's pictures are not a frame's
    lastHeard = 0;
    changes.clear();
    timelineCues.assign(cues, cues + cueCount);
    musicByteRate = byteRate;
    lastScene = 0;
}

void countShownFrame(int scene, uint32_t heardBytes) {
    LayerCounts counts;
    readLayerCounts(counts);
    if (scene >= 1 && static_cast<size_t>(scene) < figures.size()) {
        SceneFigures& f = figures[static_cast<size_t>(scene)];
        const double upload = static_cast<double>(counts.uploadBytes - lastCounts.uploadBytes);
        f.frames += 1;
        // The pass that ends the show reads the position after the music was released.
        if (heardBytes >= lastHeard) f.heardBytes += heardBytes - lastHeard;
        f.draws += static_cast<double>(counts.drawCalls - lastCounts.drawCalls);
        f.uploadBytes += upload;
        if (upload > f.largestUpload) f.largestUpload = upload;
    }
    lastCounts = counts;
    if (heardBytes >= lastHeard) lastHeard = heardBytes;
    const bool changed = lastScene != 0 && scene != lastScene;
    lastScene = scene;
    if (changed) countSceneChange(scene, heardBytes);
}

// which: 0 frames, 1 bytes of music heard while they were drawn, 2 draw calls, 3 bytes uploaded,
// 4 the largest upload of one frame.
extern "C" EMSCRIPTEN_KEEPALIVE double pageSceneFigure(int scene, int which) {
    if (scene < 1 || static_cast<size_t>(scene) >= figures.size() || which < 0 || which > 4)
        return 0.0;
    const SceneFigures& f = figures[static_cast<size_t>(scene)];
    const double values[] = {f.frames, f.heardBytes, f.draws, f.uploadBytes, f.largestUpload};
    return values[which];
}

// pageChangeFigure(-1, 0) is the count of scene changes seen; (i, 0) the scene change i brought
// in, (i, 1) its ms past the row, (i, 2) when it was handed to the browser, in
// ms of performance.now().
extern "C" EMSCRIPTEN_KEEPALIVE double pageChangeFigure(int change, int which) {
    if (change < 0) return static_cast<double>(changes.size());
    if (static_cast<size_t>(change) >= changes.size()) return 0.0;
    const SceneChange& c = changes[static_cast<size_t>(change)];
    const double values[] = {static_cast<double>(c.scene), c.msPastRow, c.handedMs};
    return which >= 0 && which <= 2 ? values[which] : 0.0;
}
