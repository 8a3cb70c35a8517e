// render/tower.h: scene 1's tower of obj1 meshes with obj2 satellites, a swirl and a column.
#pragma once

// What the tower carries from frame to frame.
struct TowerState {
    float scrollOffset = 0.0f;  // column height: + 0.04 per call, back to 2.0 once past 9
};
extern TowerState towerState;  // written only by towerLayer and resetTowerState

void resetTowerState();  // the column back at the show's start

void towerLayer();  // draws its meshes in the transform the compositor set up
