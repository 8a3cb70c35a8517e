// render/objects.h: the mesh layers of scenes 2, 7 and 9.
#pragma once

#include "assets/textures.h"

// What the face's flip-book carries from frame to frame.
struct ObjectsState {
    int faceTexture = kSlotFirstFace;  // slot on the face, 11..13; advances every third call
    int faceFrameCounter = 0;          // faceLayer calls since the last flip, 0..2
};
extern ObjectsState objectsState;  // written only by faceLayer and resetObjectsState

void resetObjectsState();  // the flip-book back at the show's start: the first face, no calls

void mirrorLayer();  // scene 2: obj3 twice, added
void wireLayer();    // scene 7: obj2 solid, then as a wire loop, then an added picture
void faceLayer();    // scene 9: the face with its flip-book, a backdrop, a mask
