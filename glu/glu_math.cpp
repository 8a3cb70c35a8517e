/*
 * Works in double precision and leaves the rounding to GLfloat to the caller, which multiplies the
 * result onto the current matrix.
 */
#include "glu/glu_math.h"

#include <cmath>

bool perspectiveMatrix(double fovy, double aspect, double zNear, double zFar, double (&m)[16]) {
    const double half = fovy / 2.0 * M_PI / 180.0;
    const double depth = zFar - zNear;
    const double sine = std::sin(half);
    // Each of these is a divisor below; on failure m stays unwritten.
    if (depth == 0.0 || sine == 0.0 || aspect == 0.0) return false;
    const double cotangent = std::cos(half) / sine;
    for (double& e : m) e = 0.0;
    m[0] = cotangent / aspect;
    m[5] = cotangent;
    m[10] = -(zFar + zNear) / depth;
    m[11] = -1.0;
    m[14] = -2.0 * zNear * zFar / depth;
    return true;
}
