// glu/glu_math.h: the perspective matrix gluPerspective multiplies on, without GL; the mip-map
// levels are glu/mip_levels.h. Plain functions, any thread.
#pragma once

// Column-major, as gluPerspective multiplies it on; false where GLU leaves the matrix alone
// (no depth range, a field of view of 0 or 180 degrees, an aspect of 0).
bool perspectiveMatrix(double fovy, double aspect, double zNear, double zFar, double (&m)[16]);
