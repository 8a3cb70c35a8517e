// render/swirls.h: two fans of sixteen textured quads that wind open as spinAngle grows, then a
// picture overlay that masks them. Called by renderFrame only.
// inherits nothing it draws with; leaves blend (DST_COLOR, ZERO) on, depth test off,
// the overlay's texture bound, colour fadeLevel grey.
#pragma once

void swirlGrey();          // scene 3
void emberLayer();         // the dim orange swirl of scenes 1, 2, 7, 9, 10, 11
void swirlBallCloud();     // scene 5
void swirlBallCloudRed();  // scene 6
void swirlBallMask3();     // scene 4
void swirlTexture00();     // scene 10
void swirlCloud();         // scene 11
