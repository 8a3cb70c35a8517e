/*
 * Supplies the generator's random numbers, elementary functions and tiling noise. The cosine is a
 * shifted sine and tanh comes from the exponential, so their accuracy rests on those two series.
 * Noise hashes lattice corners and blends them with smoothStep, and tileFbm sums several such
 * layers. Nothing here keeps state between calls except the Random its caller owns.
 */
#include <cmath>

#include "tools/demo_assets/kit.h"

uint32_t nextBits(Random& random) {
    uint32_t x = random.state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    random.state = x;
    return x;
}

double nextUnit(Random& random) {
    // The top 24 bits over 2^24: the largest result is 16777215 / 16777216, so 1 is never reached.
    return (nextBits(random) >> 8) * (1.0 / 16777216.0);
}

// Reduced to [-pi/2, pi/2], where the Taylor series to x^17 is exact to about 1e-12.
double detSin(double x) {
    const double twoPi = 2.0 * kPi;
    double r = x - std::floor(x / twoPi + 0.5) * twoPi;
    // sin(pi - r) equals sin(r), so folding the outer quarters inwards keeps the value and
    // shortens the series' range.
    if (r > kPi / 2) r = kPi - r;
    if (r < -kPi / 2) r = -kPi - r;
    const double r2 = r * r;
    double term = r;
    double sum = r;
    for (int n = 1; n <= 8; ++n) {
        term *= -r2 / ((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

double detCos(double x) {
    return detSin(x + kPi / 2);
}

double detExp(double x) {
    if (x < -700) return 0.0;
    if (x > 700) x = 700;
    const double ln2 = 0.69314718055994530942;
    // Splits x into k * ln2 + r with r at most about 0.35 either way. For x = 1, k is 1 and r
    // 0.307; the series gives 1.359, and ldexp doubles it to 2.718.
    const double k = std::floor(x / ln2 + 0.5);
    const double r = x - k * ln2;
    double term = 1.0;
    double sum = 1.0;
    for (int n = 1; n <= 14; ++n) {
        term *= r / n;
        sum += term;
    }
    return std::ldexp(sum, static_cast<int>(k));
}

// atan of 0 <= t <= 1: two argument halvings bring t below tan(pi/16), then the series.
static double atanUnit(double t) {
    for (int i = 0; i < 2; ++i) t = t / (1.0 + std::sqrt(1.0 + t * t));
    const double t2 = t * t;
    double power = t;
    double sum = 0.0;
    for (int n = 0; n < 12; ++n) {
        sum += ((n & 1) ? -power : power) / (2 * n + 1);
        power *= t2;
    }
    // Each halving of the argument halved the angle, so the series' result is a quarter of it.
    return 4.0 * sum;
}

double detAtan2(double y, double x) {
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    if (ax == 0.0 && ay == 0.0) return 0.0;
    // Dividing the smaller by the larger keeps atanUnit's argument within 0..1; x and y then only
    // choose the quadrant.
    double a = ay <= ax ? atanUnit(ay / ax) : kPi / 2 - atanUnit(ax / ay);
    if (x < 0) a = kPi - a;
    return y < 0 ? -a : a;
}

double detTanh(double x) {
    if (x > 20) return 1.0;
    if (x < -20) return -1.0;
    return 1.0 - 2.0 / (detExp(2.0 * x) + 1.0);
}

double clamp01(double x) {
    return x < 0 ? 0 : (x > 1 ? 1 : x);
}

double smoothStep(double edge0, double edge1, double x) {
    // The edges must differ, or this divides by zero.
    const double t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

static double latticeValue(int x, int y, uint32_t seed) {
    // Multiplied as unsigned, where overflow wraps by definition.
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
                 seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return (h & 0xFFFFFF) * (1.0 / 16777215.0);
}

static int wrapIndex(int i, int period) {
    // C++'s % keeps the sign of i, so period is added back: -1 with period 4 becomes 3.
    return ((i % period) + period) % period;
}

double tileNoise(double x, double y, int period, uint32_t seed) {
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const int x0 = wrapIndex(static_cast<int>(fx), period);
    const int y0 = wrapIndex(static_cast<int>(fy), period);
    const int x1 = (x0 + 1) % period;
    const int y1 = (y0 + 1) % period;
    const double sx = smoothStep(0, 1, x - fx);
    const double sy = smoothStep(0, 1, y - fy);
    const double top = latticeValue(x0, y0, seed) * (1 - sx) + latticeValue(x1, y0, seed) * sx;
    const double bottom = latticeValue(x0, y1, seed) * (1 - sx) + latticeValue(x1, y1, seed) * sx;
    return top * (1 - sy) + bottom * sy;
}

double tileFbm(double u, double v, int period, int octaves, uint32_t seed) {
    double sum = 0.0;
    double weight = 0.0;
    double amplitude = 1.0;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * tileNoise(u * period, v * period, period, seed + o * 101u);
        weight += amplitude;
        amplitude *= 0.5;
        // The period doubles along with the frequency, so each octave still repeats when u or v
        // goes from 0 to 1.
        period *= 2;
    }
    return sum / weight;
}
