// render/scene.h: the render set-up, the camera and the compositor that draws one frame of the
// current scene. Main thread, GL context current; initScene reads the meshes on a thread of its
// own beside the texture loader's, and joins it before it returns.
#pragma once

#include <string>

// Loads the meshes and the pictures, then sets the initial GL state and projection.
bool initScene(int width, int height, std::string& error);
void setInitialGlState(int width, int height);  // the GL part of initScene alone
// GL as the show's first frame finds it after initScene at this size: what the layers change
// and the set-up leaves at GL's defaults (blending, the bound picture, the current normal and
// texture coordinate, the modelview matrix) back to those, then setInitialGlState.
void rewindGlState(int width, int height);
// The show's perspective for a view of this size (a height of 0 is taken as 1); leaves the
// modelview matrix current.
void setProjection(int width, int height);
void applyCamera();  // raises fadeLevel, loads the scene's camera into the modelview matrix
void renderFrame();  // clears, draws the layers of sceneId, advances spinAngle
// The frame state and every value a layer family carries from frame to frame (strobes, column,
// flip-book, random source) back to the show's start. GL state is not touched.
void rewindShowState();
