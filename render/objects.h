// render/objects.h: the mesh layers of scenes 2, 7 and 9.
#pragma once

extern int faceTexture;       // slot on the face, 11..13; advances every third call
extern int faceFrameCounter;  // faceLayer calls since the last flip, 0..2

void mirrorLayer();  // scene 2: obj3 twice, added
void wireLayer();    // scene 7: obj2 solid, then as a wire loop, then an added picture
void faceLayer();    // scene 9: the face with its flip-book, a backdrop, a mask
