// render/tower.h: scene 1's tower of obj1 meshes with obj2 satellites, a swirl and a column.
#pragma once

extern float scrollOffset;  // the column's height, 0 .. 9; + 0.04 per call

void towerLayer();  // draws its meshes in the transform the compositor set up
