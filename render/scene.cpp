#include "render/scene.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <filesystem>

#include "assets/meshes.h"
#include "assets/textures.h"
#include "render/blast.h"
#include "render/objects.h"
#include "render/overlay.h"
#include "render/swirls.h"
#include "render/tower.h"

int sceneId = 8;
float fadeLevel = 0.0f;
float spinAngle = 0.3f;
float frameStep = 0.0f;

// Written only by applyCamera, which loads one of two presets into it on every call.
static float cameraX = 0.0f;
static float cameraY = 0.0f;
static float cameraZ = -5.0f;
static float cameraPitch = 0.0f;
static float cameraYaw = 0.0f;
static float cameraRoll = 0.0f;

bool initScene(int width, int height, std::string& error) {
    std::error_code ignored;
    if (!std::filesystem::is_directory("data", ignored)) {
        error = "data/: no such folder here; make it with 'demo-assets data'";
        return false;
    }
    if (!loadMeshes(error)) return false;
    if (!loadTextures(error)) return false;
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
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The window is made at a fixed size; a height of 0 is taken as 1, as resizeView does.
    const double aspect = static_cast<double>(width) / static_cast<double>(height > 0 ? height : 1);
    gluPerspective(45.0, aspect, static_cast<double>(0.1f), 100.0);
    glMatrixMode(GL_MODELVIEW);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

// Only x, y, pitch and yaw: z and roll keep the -5 and 0 that the straight preset wrote.
static void setAngledCamera() {
    cameraX = -1.5f;
    cameraY = 0.5f;
    cameraPitch = 12.0f;
    cameraYaw = 42.0f;
}

static void setStraightCamera() {
    cameraX = 0.0f;
    cameraY = 0.0f;
    cameraZ = -5.0f;
    cameraPitch = 0.0f;
    cameraYaw = 0.0f;
    cameraRoll = 0.0f;
}

void applyCamera() {
    if (fadeLevel < 1.0f) fadeLevel += 0.1f;  // counted in calls, never clamped: ends at 1.0000001
    glLoadIdentity();
    if (sceneId == 1 || sceneId == 7) {
        setAngledCamera();
    } else {
        setStraightCamera();
    }
    glTranslatef(cameraX, cameraY, cameraZ);
    glRotatef(cameraPitch, 1.0f, 0.0f, 0.0f);
    glRotatef(cameraYaw, 0.0f, 1.0f, 0.0f);
    glRotatef(cameraRoll, 0.0f, 0.0f, 1.0f);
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

// One row per scene, its steps in drawing order; unused entries are null.
static const Step sceneSteps[12][kMaxSteps] = {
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
    if (sceneId >= 1 && sceneId <= 11) {
        for (Step step : sceneSteps[sceneId]) {
            if (!step) break;
            step();
        }
    }
    spinAngle = spinAngle + 2.0f * frameStep;
}
