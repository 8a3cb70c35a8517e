#include "render/tower.h"

float scrollOffset = 0.0f;

void towerLayer() {}
