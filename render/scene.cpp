#include "render/scene.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <pthread.h>

#include <thread>

#include "assets/data_dir.h"
#include "assets/meshes.h"
#include "assets/textures.h"
#include "platform/heap.h"
#include "render/blast.h"
#include "render/frame_state.h"
#include "render/objects.h"
#include "render/overlay.h"
#include "render/swirls.h"
#include "render/tower.h"

struct Camera {
    float x, y, z;           // translation
    float pitch, yaw, roll;  // degrees about x, then y, then z
};

static const Camera kStraightCamera = {0.0f, 0.0f, -5.0f, 0.0f, 0.0f, 0.0f};
// Scenes 1 and 7. Only x, y, pitch and yaw are its own: z and roll are the straight preset's.
static const Camera kAngledCamera = {-1.5f, 0.5f,  kStraightCamera.z,
                                     12.0f, 42.0f, kStraightCamera.roll};

bool initScene(int width, int height, std::string& error) {
    std::string dataDir;
    if (!findDataDir(dataDir, error)) return false;
    keepLargeBlocksInHeap();
    // The meshes are read on a thread of their own while the pictures decode and upload; neither
    // touches the other's data. A bad mesh file is still the one reported first.
    std::string meshError;
    bool meshesRead = false;
    std::thread meshReader([&] {
        pthread_setname_np(pthread_self(), "mesh reader");
        meshesRead = loadMeshes(meshError);
    });
    const bool texturesLoaded = loadTextures(error);
    meshReader.join();
    if (!meshesRead) {
        error = meshError;
        return false;
    }
    if (!texturesLoaded) return false;
    setInitialGlState(width, height);
    return true;
}

void setInitialGlState(int width, int height) {
    glEnable(GL_TEXTURE_2D);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    setProjection(width, height);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void rewindGlState(int width, int height) {
    static const GLfloat kDefaultNormal[3] = {0.0f, 0.0f, 1.0f};
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glBindTexture(GL_TEXTURE_2D, 0);
    glNormal3fv(kDefaultNormal);
    glTexCoord2f(0.0f, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    setInitialGlState(width, height);
}

void setProjection(int width, int height) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double aspect = static_cast<double>(width) / static_cast<double>(height > 0 ? height : 1);
    gluPerspective(45.0, aspect, static_cast<double>(0.1f), 100.0);
    glMatrixMode(GL_MODELVIEW);
}

void applyCamera() {
    if (fadeLevel < 1.0f) fadeLevel += 0.1f;  // counted in calls, never clamped: ends at 1.0000001
    glLoadIdentity();
    const Camera& camera = sceneId == 1 || sceneId == 7 ? kAngledCamera : kStraightCamera;
    glTranslatef(camera.x, camera.y, camera.z);
    glRotatef(camera.pitch, 1.0f, 0.0f, 0.0f);
    glRotatef(camera.yaw, 0.0f, 1.0f, 0.0f);
    glRotatef(camera.roll, 0.0f, 0.0f, 1.0f);
    if (sceneId == 1) glRotatef(spinAngle, 0.0f, 0.0f, 1.0f);
}

// The steps of scene 1 that are not layers.
static void clearToTransparent() {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}
static void enterFirstTower() {
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    glScalef(1.0f, 5.0f, 1.0f);
}
static void enterSecondTower() {
    glTranslatef(0.0f, 0.0f, -10.0f);
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    glScalef(3.0f, 5.0f, 5.5f);
}

using Step = void (*)();
constexpr int kMaxSteps = 12;

// One row per scene (row 0 unused), its steps in drawing order; unused entries are null.
static const Step sceneSteps[kSceneCount + 1][kMaxSteps] = {
    {},
    {emberLayer, clearToTransparent, applyCamera, enterFirstTower, towerLayer, applyCamera,
     enterSecondTower, towerLayer, drawStrobe},
    {applyCamera, emberLayer, mirrorLayer, drawStrobe},
    {applyCamera, swirlGrey, drawStrobe},
    {applyCamera, swirlBallMask3, drawStrobe},
    {applyCamera, swirlBallCloud, drawStrobe},
    {applyCamera, swirlBallCloudRed, drawStrobe},
    {applyCamera, wireLayer, emberLayer, drawStrobe},
    {applyCamera, blastLayer, drawStrobe, drawStrobe2},
    {applyCamera, faceLayer, emberLayer, drawStrobe},
    {applyCamera, swirlTexture00, emberLayer, drawStrobe},
    {applyCamera, swirlCloud, emberLayer, drawStrobe},
};

void renderFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (sceneId >= 1 && sceneId <= kSceneCount) {
        for (Step step : sceneSteps[sceneId]) {
            if (!step) break;
            step();
        }
    }
    spinAngle = spinAngle + 2.0f * frameStep;
}

void rewindShowState() {
    resetFrameState();
    resetOverlayState();
    resetTowerState();
    resetObjectsState();
    resetBlastState();
}
