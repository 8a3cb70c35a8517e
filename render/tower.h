// render/tower.h: scene 1's tower of obj1 meshes with obj2 satellites, a swirl and a column.
#pragma once

extern float scrollOffset;  // column height: 0 at start, + 0.04 per call, back to 2.0 once past 9

void towerLayer();  // draws its meshes in the transform the compositor set up
