// render/scene.h: the frame state every layer reads, the render set-up, the camera and the
// compositor that draws one frame of the current scene. Main thread, GL context current.
#pragma once

#include <string>

extern int sceneId;      // scene drawn next, 1..11; written only by updateTimeline
extern float fadeLevel;  // 0 black .. about 1; +0.1 per applyCamera, 0 on a scene change
extern float spinAngle;  // degrees, never wrapped; + 2 * frameStep per frame
extern float frameStep;  // last frame's length in units of 75 ms; written by the main loop

// Loads the meshes and the pictures, then sets the initial GL state and projection.
bool initScene(int width, int height, std::string& error);
void setInitialGlState(int width, int height);  // the GL part of initScene alone
void applyCamera();  // raises fadeLevel, loads the scene's camera into the modelview matrix
void renderFrame();  // clears, draws the layers of sceneId, advances spinAngle
