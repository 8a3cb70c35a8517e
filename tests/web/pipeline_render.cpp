// A stand-in for render/ in the web build, so the page, the browser's platform, the shell, the
// music and the mesh and JPEG loaders run in the browser before the GL 1.1 subset does. Each
// frame clears the canvas: red = 20 x sceneId, green = 200 once the music position has moved past
// 0, blue = 100 while fadeLevel is below 1.
#include <GLES2/gl2.h>

#include <string>

#include "assets/jpeg.h"
#include "assets/meshes.h"
#include "music/music.h"
#include "render/frame_state.h"
#include "render/mesh_draw.h"
#include "render/scene.h"
#include "shell/time_sources.h"

bool meshDrawsOn = true;

bool initScene(int width, int height, std::string& error) {
    if (!loadMeshes(error)) return false;
    Image picture;
    if (!loadJpeg("data/tex1.jpg", picture, error)) return false;
    setInitialGlState(width, height);
    return true;
}

void setInitialGlState(int, int) {}
void setProjection(int, int) {}

void applyCamera() {
    if (fadeLevel < 1.0f) fadeLevel += 0.1f;
}

void renderFrame() {
    applyCamera();
    const bool heard = timeSources.playbackPosition() > 0;
    glClearColor(static_cast<float>(sceneId) * 20.0f / 255.0f, heard ? 200.0f / 255.0f : 0.0f,
                 fadeLevel < 1.0f ? 100.0f / 255.0f : 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    spinAngle += 2.0f * frameStep;
}
