// render/screen_quad.h: the textured quad the layers draw their pictures with, their colour and
// texture helpers, and the screen plane that the overlays, the strobes and the blast's sprites are
// set on. Main thread, GL context current.
#pragma once

// The screen plane: eye depth and the scale that makes the overlay quad cover the whole view
// (at 800 x 600 the view at this depth reaches about 11.2 by 8.4).
constexpr float kScreenDepth = -20.24f;
constexpr float kScreenScaleX = 14.3f;
constexpr float kScreenScaleY = 1.7f;
constexpr float kNarrowScreenScaleX = 12.3f;  // the overlays of the ball mask and the blast

// Four corners (x, y) at z = 0, given texture coordinates (0, 1), (0, 0), (1, 0), (1, 1) in
// turn: the picture upright when the corners run from bottom left clockwise.
using QuadCorners = float[4][2];

void sendQuadCorners(const QuadCorners& corners);  // inside the caller's glBegin(GL_QUADS)
void drawQuad(const QuadCorners& corners);         // one GL_QUADS; leaves tex coord (1, 1) current
void bindSlot(int slot);                           // textureIds[slot] on GL_TEXTURE_2D
void grey(float level);                            // the current colour (level, level, level, 1)
// Pushes the modelview matrix and loads the screen plane scaled by scaleX, scaleY; the caller
// pops it.
void pushScreenBase(float scaleX, float scaleY);
