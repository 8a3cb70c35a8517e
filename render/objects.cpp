#include "render/objects.h"

int faceTexture = 11;
int faceFrameCounter = 0;

void mirrorLayer() {}
void wireLayer() {}
void faceLayer() {}
