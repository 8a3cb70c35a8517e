// The nineteen pictures, each painted for the way its layer blends it.
#include <turbojpeg.h>

#include <cmath>
#include <functional>
#include <utility>

#include "tools/demo_assets/kit.h"
#include "tools/sheet_image.h"

namespace {

// Paints a fixed set of pictures from formulas and compresses them to JPEG. A row of kPictures
// names a picture, its size and its paint function; makePicture gives that function a black
// Canvas, and most painters pass shade a lambda that turns a position into a Color. Colours are
// plain doubles that may exceed 1 while layers are summed, and toByte clamps them at the very end.
// Where a pattern needs random values, the painter seeds a fresh generator from the cell's number,
// so every pixel of the cell agrees without stored state. encodePicture then compresses the
// resulting bytes.
struct Color {
    double r, g, b;
};

Color operator+(Color a, Color b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
Color operator*(Color a, double s) {
    return {a.r * s, a.g * s, a.b * s};
}
Color mix(Color a, Color b, double t) {
    return a * (1 - t) + b * t;
}
Color grey(double g) {
    return {g, g, g};
}

// a + b cos(2 pi (c t + d)) per channel: smooth cyclic colour ramps.
Color palette(double t, Color a, Color b, Color c, Color d) {
    return {a.r + b.r * detCos(2 * kPi * (c.r * t + d.r)),
            a.g + b.g * detCos(2 * kPi * (c.g * t + d.g)),
            a.b + b.b * detCos(2 * kPi * (c.b * t + d.b))};
}

// The channels are the same cosine shifted by about a third of a cycle. It repeats when t grows by
// 1, so callers need not wrap t; t = 0 gives red 1 with green and blue near 0.26.
Color rainbow(double t) {
    return palette(t, grey(0.5), grey(0.5), grey(1), {0.0, 0.33, 0.67});
}

// Plain multiplication, so a negative base works too, which paintTitle relies on for its squared
// distance. n = 0 gives 1.
double power(double x, int n) {
    double result = 1;
    for (int i = 0; i < n; ++i) result *= x;
    return result;
}

// Rows from the top, width * height colours. The painters write by index and never resize, so
// pixels must have its full size beforehand.
struct Canvas {
    int width, height, channels;
    std::vector<Color> pixels;
};

using Shader = std::function<Color(double u, double v)>;

// u, v at pixel centres, v = 0 at the top row.
void shade(Canvas& canvas, const Shader& shader) {
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            // Pixel centres keep u and v strictly between 0 and 1: at 256 pixels they run from
            // 0.002 to 0.998. That lets painters use int(u * 8) as a cell index that never reaches
            // 8.
            canvas.pixels[size_t(y) * canvas.width + x] =
                shader((x + 0.5) / canvas.width, (y + 0.5) / canvas.height);
        }
    }
}

void paintPlasma(Canvas& c) {
    shade(c, [](double u, double v) {
        const double n = tileFbm(u, v, 4, 5, 11);
        // Stays within 0 to 1, as the two sines add up to at most 2 either way. The whole factors
        // of u and v let the waves meet at opposite edges.
        const double t =
            0.5 + 0.25 * (detSin(2 * kPi * (2 * u + 0.8 * n)) + detSin(2 * kPi * (3 * v + u)));
        const Color base =
            palette(t + 0.4 * n, {0.35, 0.3, 0.55}, {0.35, 0.3, 0.45}, grey(1), {0.6, 0.7, 0.8});
        return base * (0.6 + 0.7 * power(t, 3));
    });
}

void paintTiles(Canvas& c) {
    shade(c, [](double u, double v) {
        const double fx = u * 8 - std::floor(u * 8);
        const double fy = v * 8 - std::floor(v * 8);
        const int tile = int(u * 8) + 8 * int(v * 8);
        // The product is unsigned and wraps at 32 bits by design of the type. Neighbouring tiles
        // get distant seeds, and the + 7 gives tile 0 a seed other than zero.
        Random random{uint32_t(tile * 2654435761u + 7)};
        const double hue = nextUnit(random);
        // Distance to the nearest side of the tile, 0 at the rim and 0.5 in the middle; below 0.09
        // the pixel belongs to the bevel.
        const double edge = std::fmin(std::fmin(fx, 1 - fx), std::fmin(fy, 1 - fy));
        const double bevel = smoothStep(0.0, 0.09, edge);
        // The diagonal splits the tile: left and bottom get 0.85, top and right 1.1. Only the
        // bevel uses it.
        const double light = fx < fy ? 0.85 : 1.1;  // the lit and the shadowed bevel
        const Color base = mix({0.55, 0.32, 0.1}, {0.95, 0.75, 0.35}, hue);
        const double grain = 0.8 + 0.4 * tileFbm(u, v, 32, 3, 23);
        return base * grain * (edge < 0.09 ? light * (0.5 + 0.5 * bevel) : 1.0);
    });
}

void paintMarble(Canvas& c) {
    shade(c, [](double u, double v) {
        const double n = tileFbm(u, v, 4, 6, 31);
        // The noise shifts the phase by up to several radians, which bends straight diagonal
        // stripes into marble. m stays within 0 to 1, so the square root below is defined.
        const double m = 0.5 + 0.5 * detSin(2 * kPi * (3 * u + 2 * v) + 7 * n);
        const Color base = mix({0.35, 0.06, 0.02}, {1.0, 0.68, 0.2}, std::sqrt(m));
        const double vein = smoothStep(0.93, 0.99, m);
        return mix(base, {1.0, 0.95, 0.8}, vein);
    });
}

void paintRings(Canvas& c) {
    shade(c, [](double u, double v) {
        const double dx = u - 0.5;
        const double dy = v - 0.5;
        const double r = std::sqrt(dx * dx + dy * dy);
        const double n = tileFbm(u, v, 4, 5, 41);
        // Ten rings per unit of radius, so five fit between the centre and the middle of a side;
        // the noise makes them wobble.
        const double rings = 0.5 + 0.5 * detCos(2 * kPi * 10 * r + 5 * n);
        return rainbow(2 * r + 0.5 * n) * (0.25 + 0.85 * rings);
    });
}

void paintPanels(Canvas& c) {
    shade(c, [](double u, double v) {
        const int band = int(v * 16);
        // Three draws follow in a fixed order: columns, level, and further down whether the lamps
        // are lit. Since the seed depends on the band alone, a whole band shares them, and
        // swapping draws would change the picture.
        Random random{uint32_t(band * 747796405u + 3)};
        const int columns = 2 + int(nextUnit(random) * 5);
        const double level = 0.3 + 0.5 * nextUnit(random);
        const double fy = v * 16 - band;
        const double fx = u * columns - std::floor(u * columns);
        const double frame = std::fmin(std::fmin(fx, 1 - fx) * columns / 16, std::fmin(fy, 1 - fy));
        const double line = 1 - smoothStep(0.0, 0.06, frame);
        // Passing the larger edge first makes the step fall: full within 0.1 of the band's middle,
        // dark from 0.25 on. The width test keeps the lamp to the middle 60% of its panel.
        const double lamp = smoothStep(0.15, 0.0, std::fabs(fy - 0.5) - 0.1) *
                            (std::fabs(fx - 0.5) < 0.3 ? 1 : 0) * (nextUnit(random) < 0.4 ? 1 : 0);
        const Color panel =
            Color{0.12, 0.22, 0.35} * level * (0.8 + 0.4 * tileFbm(u, v, 16, 3, 51));
        return panel + Color{0.3, 0.85, 1.0} * line * 0.8 + Color{1.0, 0.6, 0.2} * lamp;
    });
}

void paintRays(Canvas& c) {
    shade(c, [](double u, double v) {
        const double dx = u - 0.5;
        const double dy = v - 0.5;
        const double r = std::sqrt(dx * dx + dy * dy);
        const double a = detAtan2(dy, dx);
        const double n = tileFbm(u, v, 8, 4, 61);
        // The angle jumps from pi to -pi on the left side; a whole number of rays, 24, makes the
        // cosine agree across that jump. The fourth power narrows the rays.
        const double rays = power(0.5 + 0.5 * detCos(24 * a + 4 * n), 4);
        const double falloff = 1 - smoothStep(0.1, 0.7, r);
        const double grain = tileFbm(u, v, 64, 2, 67);
        return Color{0.75, 0.85, 1.0} * (0.15 + 0.85 * rays * falloff) * (0.7 + 0.6 * grain);
    });
}

// Multiplies the whole frame: near 1 in the middle, dark at the rim, with faint scan bands.
void paintMask(Canvas& c) {
    shade(c, [](double u, double v) {
        const double dx = (u - 0.5) * 2;
        const double dy = (v - 0.5) * 2;
        // The factor 0.8 stretches the opening sideways: d is 0.89 at the middle of a side edge
        // but 1 at the middle of the top.
        const double d = std::sqrt(0.8 * dx * dx + dy * dy);
        const double open = 1 - smoothStep(0.45, 1.1, d);
        const double bands = 0.88 + 0.12 * detCos(2 * kPi * 40 * v);
        // The floor of 0.03 becomes byte 8 rather than 0, so the rim keeps a trace of the frame it
        // multiplies.
        return grey(0.03 + 0.97 * open * bands);
    });
}

void paintBall(Canvas& c) {
    shade(c, [](double u, double v) {
        const double x = (u - 0.5) / 0.42;
        // v grows downwards, so it is flipped here to let y point up, as the light direction
        // expects.
        const double y = (0.5 - v) / 0.42;
        const double rr = x * x + y * y;
        // Leaving here for the background also protects the square root below, which would be of a
        // negative number outside the disc.
        if (rr >= 1) {
            const double glow = 1 - smoothStep(1.0, 1.5, std::sqrt(rr));
            return Color{0.05, 0.05, 0.15} + Color{0.2, 0.3, 0.6} * glow * 0.5;
        }
        const double z = std::sqrt(1 - rr);
        const double lx = -0.5, ly = 0.6, lz = 0.62;  // roughly unit, from the upper left
        const double diffuse = std::fmax(0, x * lx + y * ly + z * lz);
        // The z component of the mirrored light, 2 (N.L) N - L, where the normal N of a unit
        // sphere is the point (x, y, z) itself. The viewer looks along z, so no other component is
        // needed.
        const double reflect = 2 * z * (x * lx + y * ly + z * lz) - lz;  // towards the viewer
        // Without the clamp the even exponent would turn light reflected away from the viewer into
        // a highlight.
        const double specular = power(std::fmax(0, reflect), 32);
        const double bands = 0.5 + 0.5 * detCos(2 * kPi * (3 * y + 0.6 * tileFbm(u, v, 4, 4, 71)));
        const Color base = mix({0.1, 0.25, 0.8}, {0.7, 0.3, 0.9}, bands);
        const double rim = power(1 - z, 3);
        return base * (0.15 + 0.85 * diffuse) + grey(specular) + Color{0.4, 0.6, 1.0} * rim * 0.6;
    });
}

void paintClouds(Canvas& c) {
    shade(c, [](double u, double v) {
        const double n = tileFbm(u, v, 4, 7, 81);
        return grey(0.06 + 0.94 * smoothStep(0.3, 0.78, n));
    });
}

// Added over the whole frame, so mostly dark: a faint nebula and stars.
void paintStars(Canvas& c) {
    constexpr int cells = 16;
    shade(c, [&c](double u, double v) {
        const double n = tileFbm(u, v, 4, 6, 91);
        Color sum = mix({0.05, 0.0, 0.12}, {0.0, 0.15, 0.18}, tileFbm(u, v, 2, 3, 97)) *
                    (power(n, 2) * 1.6);
        const double px = u * c.width, py = v * c.height;
        const double cellSize = double(c.width) / cells;
        const int cx = int(u * cells), cy = int(v * cells);
        // A star's glow can spill over its cell's border, so the eight neighbours are summed too.
        // Stars further off are at least 1.15 cells, over 18 pixels, away, where the glow has long
        // vanished.
        for (int j = -1; j <= 1; ++j) {
            for (int i = -1; i <= 1; ++i) {
                // The remainder of a negative number is negative in C++: -1 % 16 is -1, and adding
                // 16 before the second remainder gives 15. The wrapped index picks the seed, so a
                // star cut by one edge continues at the opposite one.
                const int gx = ((cx + i) % cells + cells) % cells;
                const int gy = ((cy + j) % cells + cells) % cells;
                Random random{uint32_t((gy * cells + gx) * 2246822519u + 5)};
                // Uses the unwrapped cx + i, so a wrapped neighbour still lies beside the pixel
                // and not across the picture. cellSize comes from the width and serves both axes,
                // which needs a square picture.
                const double sx = (cx + i + 0.15 + 0.7 * nextUnit(random)) * cellSize;
                const double sy = (cy + j + 0.15 + 0.7 * nextUnit(random)) * cellSize;
                // Squaring makes most stars dim and a few bright.
                const double brightness = power(nextUnit(random), 2);
                const double dd = (px - sx) * (px - sx) + (py - sy) * (py - sy);
                sum = sum + Color{0.8, 0.85, 1.0} * (brightness * detExp(-dd / 2.5));
            }
        }
        return sum;
    });
}

// Sprites are added: a glow that reaches black well inside the picture's border.
void paintBlast(Canvas& c) {
    shade(c, [](double u, double v) {
        const double dx = (u - 0.5) * 2;
        const double dy = (v - 0.5) * 2;
        const double r = std::sqrt(dx * dx + dy * dy);
        // The glow and the spikes reach zero at this radius by themselves, and the core is down to
        // about e^-27, so the cut leaves no visible edge.
        if (r >= 0.95) return grey(0);
        const double fade = 1 - r / 0.95;
        const double a = detAtan2(dy, dx);
        const double rays = power(0.5 + 0.5 * detCos(12 * a + 3 * tileFbm(u, v, 8, 3, 101)), 6);
        const Color core = Color{1.0, 0.95, 0.8} * detExp(-r * r * 30);
        const Color glow = Color{1.0, 0.5, 0.12} * power(fade, 2);
        const Color spikes = Color{1.0, 0.8, 0.3} * (rays * power(fade, 3) * 0.8);
        return core + glow + spikes;
    });
}

void paintStreak(Canvas& c) {
    shade(c, [](double u, double v) {
        const double dx = (u - 0.5) * 2;
        const double dy = (v - 0.5) * 2;
        // Positive inside an ellipse that spans the full width but only about 0.45 of the half
        // height; outside, the glow is set to zero, since squaring a negative value would light it
        // up again.
        const double ellipse = 1 - std::sqrt(dx * dx + 5 * dy * dy);
        const double glow = ellipse > 0 ? power(ellipse, 2) : 0;
        const double across = 1 - std::fabs(dx);
        const double streak = power(across, 2) * detExp(-dy * dy * 300);
        const double ends = 1 - smoothStep(0.9, 0.98, std::fabs(dy));
        return (Color{0.35, 0.45, 1.0} * glow + Color{0.8, 0.85, 1.0} * streak) * ends;
    });
}

// A cartoon face, laid out for the head's front projection; frame 0..2 open the mouth, move the
// eyes and close the lids.
Color faceColor(double u, double v, int frame) {
    const double hueShift = 0.12 * frame;
    const double dx = (u - 0.5) / 0.42;
    const double dy = (v - 0.52) / 0.5;
    const double faceEdge = dx * dx + dy * dy;
    const double n = tileFbm(u, v, 8, 4, 111 + frame);
    Color colour = rainbow(0.1 * frame + 3 * v + 0.5 * n) * 0.55;  // the sides and back
    if (faceEdge < 1) {
        const Color skin = palette(0.05 + hueShift, {0.8, 0.55, 0.45}, {0.15, 0.12, 0.12}, grey(1),
                                   {0.0, 0.1, 0.2});
        colour = mix(colour, skin * (0.85 + 0.2 * n), smoothStep(1.0, 0.85, faceEdge));
        // Cheeks, nose shadow.
        for (double side : {-1.0, 1.0}) {
            const double cx = (u - 0.5 - side * 0.22) / 0.09, cy = (v - 0.6) / 0.06;
            colour = colour + Color{0.25, 0.02, 0.05} * detExp(-(cx * cx + cy * cy));
        }
        const double nx = (u - 0.5) / 0.05, ny = (v - 0.56) / 0.03;
        colour = colour * (1 - 0.35 * detExp(-(nx * nx + ny * ny)));
    }
    if (v < 0.2) {
        const double hair = smoothStep(0.2, 0.14, v + 0.03 * detSin(40 * u));
        colour =
            mix(colour, Color{0.25, 0.12, 0.05} * (0.6 + 0.8 * tileFbm(u, v, 32, 3, 117)), hair);
    }
    for (double side : {-1.0, 1.0}) {
        const double ex = (u - 0.5 - side * 0.16) / 0.085;
        const double ey = (v - 0.43) / 0.05;
        const double e = ex * ex + ey * ey;
        // Inside the eye ey lies between -1 and 1, so the -1 of frames 0 and 1 covers nothing. In
        // frame 2 the edge is at -0.1 and the upper part of the eye shows darkened skin.
        const double lid = -1 + 0.9 * (frame == 2 ? 1 : 0);  // lid edge in eye units, from the top
        if (e < 1) {
            Color eye = {0.95, 0.95, 0.92};
            // Frame 0 shifts the iris 0.03 to the picture's left, frame 1 centres it and frame 2
            // shifts it to the right, the same way in both eyes.
            const double ix = (u - 0.5 - side * 0.16 - (frame - 1) * 0.03) / 0.04;
            const double iy = (v - 0.43) / 0.04;
            const double i = ix * ix + iy * iy;
            if (i < 1) eye = i < 0.3 ? Color{0.02, 0.02, 0.05} : Color{0.1, 0.45, 0.7};
            colour = ey < lid ? colour * 0.8 : eye;
        } else if (e < 1.4) {
            colour = colour * 0.35;
        }
        const double bx = (u - 0.5 - side * 0.16) / 0.1;
        // The squared term lowers the ends of the brow into an arch, and the frame term raises the
        // whole brow by 0.015 a frame.
        const double by = (v - 0.35 + 0.015 * frame - 0.04 * bx * bx) / 0.012;
        if (bx * bx < 1 && by * by < 1) colour = {0.2, 0.1, 0.05};
    }
    const double mx = (u - 0.5) / 0.15;
    // The half height grows from 0.012 to 0.042 and 0.072 over the frames. Teeth appear only from
    // frame 1 on, in the upper part of the opening.
    const double my = (v - 0.71) / (0.012 + 0.03 * frame);
    const double m = mx * mx + my * my;
    if (m < 1) {
        colour = m < 0.6 ? Color{0.25, 0.02, 0.04} : Color{0.75, 0.15, 0.2};
        if (frame > 0 && my < -0.3 && m < 0.6 && std::fabs(mx) < 0.7) colour = grey(0.95);
    }
    return colour;
}

// The picture table stores plain function pointers that take just a Canvas, so each frame number
// needs its own small wrapper.
void paintFace0(Canvas& c) {
    shade(c, [](double u, double v) { return faceColor(u, v, 0); });
}
void paintFace1(Canvas& c) {
    shade(c, [](double u, double v) { return faceColor(u, v, 1); });
}
void paintFace2(Canvas& c) {
    shade(c, [](double u, double v) { return faceColor(u, v, 2); });
}

// Multiplies the face scene: a bright middle band, darker blinds, dark above and below.
void paintBlinds(Canvas& c) {
    shade(c, [](double u, double v) {
        // The squared cosine peaks ten times over the height, with brightness between 0.55 and 1.
        const double blinds = 0.55 + 0.45 * power(detCos(kPi * 10 * v), 2);
        const double band = 1 - 0.9 * smoothStep(0.28, 0.5, std::fabs(v - 0.5));
        const double sides = 1 - 0.6 * smoothStep(0.32, 0.5, std::fabs(u - 0.5));
        return Color{1.0, 0.9, 1.0} * (blinds * band * sides);
    });
}

// One pass of a box blur along (dx, dy); what lies outside the picture counts as black.
void boxBlurPass(const std::vector<double>& in, std::vector<double>& out, int width, int height,
                 int dx, int dy, int radius) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            for (int k = -radius; k <= radius; ++k) {
                const int xx = x + k * dx, yy = y + k * dy;
                if (xx >= 0 && xx < width && yy >= 0 && yy < height) {
                    sum += in[size_t(yy) * width + xx];
                }
            }
            out[size_t(y) * width + x] = sum / (2 * radius + 1);
        }
    }
}

// The title: lettering with a glow on black, added across the middle of the view.
void paintTitle(Canvas& c) {
    const char* text = "OPENGL DEMO";
    const int cell = kGlyphWidth + 1;
    const int scale = 5;
    // Must equal the number of characters in text: it sets the centring and bounds the index into
    // the string.
    const int length = 11;
    // Each glyph takes one blank column after it; the - 1 drops the one behind the last letter so
    // the word is centred exactly.
    const double textWidth = (length * cell - 1) * scale;
    const double textHeight = kGlyphHeight * scale;
    const double left = (c.width - textWidth) / 2;
    const double top = (c.height - textHeight) / 2;
    // Ink with 4 x 4 supersampling, then a wide glow from a separable box blur.
    std::vector<double> ink(size_t(c.width) * c.height, 0.0);
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            double sum = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    const double gx = (x + (sx + 0.5) / 4 - left) / scale;
                    const double gy = (y + (sy + 0.5) / 4 - top) / scale;
                    // The signs must be tested before the casts, since int(-0.5) is 0 and would
                    // smear the first column and row outwards. The right end is caught by the
                    // index test below.
                    if (gx < 0 || gy < 0 || gy >= kGlyphHeight) continue;
                    const int index = int(gx) / cell;
                    const int column = int(gx) % cell;
                    if (index >= length || column >= kGlyphWidth) continue;
                    const uint8_t row = glyphRows(text[index])[int(gy)];
                    // The leftmost column is the highest of the kGlyphWidth low bits in a row.
                    if (row & (1 << (kGlyphWidth - 1 - column))) sum += 1;
                }
            }
            ink[size_t(y) * c.width + x] = sum / 16;
        }
    }
    std::vector<double> glow = ink;
    std::vector<double> across(glow.size());
    // Three box blurs in a row come close to a Gaussian. A pass spreads the ink by 6 pixels each
    // way, so the glow reaches 18. Blurring rows and columns separately costs 26 reads a pixel
    // instead of 169.
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurPass(glow, across, c.width, c.height, 1, 0, 6);
        boxBlurPass(across, glow, c.width, c.height, 0, 1, 6);
    }
    for (int y = 0; y < c.height; ++y) {
        const double v = (y + 0.5) / c.height;
        const Color letters =
            mix({1.0, 0.9, 0.4}, {1.0, 0.35, 0.1}, clamp01((y - top) / textHeight));
        for (int x = 0; x < c.width; ++x) {
            const double u = (x + 0.5) / c.width;
            const size_t i = size_t(y) * c.width + x;
            // Two thin lines above and below the lettering, at v = 0.23 and 0.77, that taper to
            // nothing about 0.45 from the centre.
            const double bar = detExp(-power((std::fabs(v - 0.5) - 0.27) / 0.012, 2)) *
                               power(clamp01(1 - std::fabs(u - 0.5) * 2.2), 2);
            c.pixels[i] = letters * ink[i] + Color{1.0, 0.45, 0.15} * (glow[i] * 1.6) +
                          Color{0.9, 0.5, 0.2} * (bar * 0.8);
        }
    }
}

void paintBandMask(Canvas& c) {
    shade(c, [](double u, double v) {
        // Five bright columns, one of them centred at u = 0.5. The square root widens the bright
        // parts and narrows the dark gaps.
        const double bands = std::sqrt(0.5 + 0.5 * detCos(2 * kPi * 5 * (u - 0.5)));
        const double rows = 1 - smoothStep(0.25, 0.5, std::fabs(v - 0.5));
        return grey(0.02 + 0.98 * (0.25 + 0.75 * bands) * rows);
    });
}

void paintCells(Canvas& c) {
    constexpr int cells = 6;
    shade(c, [](double u, double v) {
        const double px = u * cells, py = v * cells;
        const int cx = int(px), cy = int(py);
        // Larger than a distance to a point in the nine cells searched can be, so the first two
        // points always replace these.
        double nearest = 9, second = 9;
        int owner = 0;
        for (int j = -1; j <= 1; ++j) {
            for (int i = -1; i <= 1; ++i) {
                const int gx = ((cx + i) % cells + cells) % cells;
                const int gy = ((cy + j) % cells + cells) % cells;
                Random random{uint32_t((gy * cells + gx) * 3266489917u + 9)};
                const double sx = cx + i + 0.1 + 0.8 * nextUnit(random);
                const double sy = cy + j + 0.1 + 0.8 * nextUnit(random);
                const double d = std::sqrt((px - sx) * (px - sx) + (py - sy) * (py - sy));
                if (d < nearest) {
                    // The old nearest must move to second before it is overwritten, otherwise the
                    // border width below would be wrong.
                    second = nearest;
                    nearest = d;
                    owner = gy * cells + gx;
                } else if (d < second) {
                    second = d;
                }
            }
        }
        Random random{uint32_t(owner * 668265263u + 13)};
        // Two draws in one expression would come in the order the compiler picks (GCC and clang
        // differ): the brightness is drawn first, then the hue.
        const double brightness = 0.6 + 0.4 * nextUnit(random);
        const Color glass = rainbow(nextUnit(random)) * brightness;
        // On the border between two cells both distances are equal and the difference is 0, which
        // draws the dark lead; from 0.08 on the glass is at full strength.
        const double lead = smoothStep(0.0, 0.08, second - nearest);
        const double swirl =
            0.5 + 0.5 * detSin(2 * kPi * (2 * u + 3 * v) + 6 * tileFbm(u, v, 4, 4, 121));
        return glass * lead * (1.1 - 0.6 * nearest) * (0.7 + 0.5 * swirl);
    });
}

// channels is 1 or 3. makePicture stores only red for 1, so a greyscale painter has to return
// equal channels.
struct PictureKind {
    const char* name;
    int width, height, channels;
    void (*paint)(Canvas&);
};

// In texture-slot order. Three are greyscale; trez and the three face frames have sides that
// are not powers of two, and the face frames' rows (198 x 3 bytes) need pad bytes.
const PictureKind kPictures[] = {
    {"tex1.jpg", 256, 256, 3, paintPlasma},     {"tex2.jpg", 256, 256, 3, paintTiles},
    {"tex3.jpg", 256, 256, 3, paintMarble},     {"tex4.jpg", 256, 256, 3, paintRings},
    {"tex5.jpg", 256, 256, 3, paintPanels},     {"mask.jpg", 256, 256, 1, paintMask},
    {"tex6.jpg", 256, 256, 3, paintRays},       {"ballmap3.jpg", 256, 256, 3, paintBall},
    {"cloud2.jpg", 256, 256, 1, paintClouds},   {"tex7.jpg", 256, 256, 3, paintStars},
    {"blast2.jpg", 256, 256, 3, paintBlast},    {"man.jpg", 198, 250, 3, paintFace0},
    {"man2.jpg", 198, 250, 3, paintFace1},      {"man3.jpg", 198, 250, 3, paintFace2},
    {"mask2.jpg", 256, 256, 3, paintBlinds},    {"trez.jpg", 400, 150, 3, paintTitle},
    {"trezbk.jpg", 256, 256, 3, paintStreak},   {"mask3.jpg", 256, 256, 1, paintBandMask},
    {"texture00.jpg", 256, 256, 3, paintCells},
};

// Clamping comes before the cast, as highlights can exceed 1 and would not fit a byte. Rounds to
// nearest: 0.5 becomes 128.
uint8_t toByte(double x) {
    return static_cast<uint8_t>(std::floor(clamp01(x) * 255 + 0.5));
}

}  // namespace

int pictureCount() {
    return static_cast<int>(sizeof kPictures / sizeof kPictures[0]);
}

// index must lie from 0 to pictureCount() - 1; it is not checked here. The pixels come out row by
// row without padding, which encodePicture relies on.
Picture makePicture(int index) {
    const PictureKind& kind = kPictures[index];
    Canvas canvas{kind.width, kind.height, kind.channels,
                  std::vector<Color>(size_t(kind.width) * kind.height, grey(0))};
    kind.paint(canvas);
    Picture picture{kind.name, kind.width, kind.height, kind.channels, {}};
    picture.pixels.reserve(canvas.pixels.size() * kind.channels);
    for (const Color& p : canvas.pixels) {
        if (kind.channels == 1) {
            picture.pixels.push_back(toByte(p.r));
        } else {
            picture.pixels.push_back(toByte(p.r));
            picture.pixels.push_back(toByte(p.g));
            picture.pixels.push_back(toByte(p.b));
        }
    }
    return picture;
}

// Writes jpeg only on success; on failure it leaves jpeg as it was and puts the picture's name and
// the library's message in error.
bool encodePicture(const Picture& picture, std::vector<uint8_t>& jpeg, std::string& error) {
    tjhandle handle = tjInitCompress();
    if (!handle) {
        error = picture.name + ": " + tjGetErrorStr2(nullptr);
        return false;
    }
    const bool greyscale = picture.channels == 1;
    // A null pointer tells TurboJPEG to allocate the output itself, so the memory has to go back
    // through tjFree, on failure as well.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The pitch of 0 means tightly packed rows. 4:4:4 keeps colour at full resolution, so small
    // saturated details do not bleed; 90 is the quality.
    const int result = tjCompress2(handle, picture.pixels.data(), picture.width, 0, picture.height,
                                   greyscale ? TJPF_GRAY : TJPF_RGB, &buffer, &size,
                                   greyscale ? TJSAMP_GRAY : TJSAMP_444, 90, 0);
    if (result != 0) {
        // The message must be read while the handle still exists, hence before tjDestroy.
        error = picture.name + ": " + tjGetErrorStr2(handle);
    } else {
        jpeg.assign(buffer, buffer + size);
    }
    tjFree(buffer);
    tjDestroy(handle);
    return result == 0;
}
