#include "render/time_digits.h"

#include <GL/gl.h>

// A character cell is 1 unit high; a digit is kDigitWidth wide, its strokes kStroke thick.
constexpr float kDigitWidth = 0.6f;
constexpr float kStroke = 0.12f;
constexpr float kDigitAdvance = 0.8f;
constexpr float kMarkAdvance = 0.35f;       // ':' and '.'
constexpr float kTextHeightShare = 0.125f;  // of the client's height

// Segments a (top) .. g (middle), one bit each, a in bit 0.
static const unsigned char kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                            0x6D, 0x7D, 0x07, 0x7F, 0x6F};

struct Box {
    float x0, y0, x1, y1;  // in cell units from the cell's bottom left
};
static const Box kSegmentBoxes[7] = {
    {kStroke, 1.0f - kStroke, kDigitWidth - kStroke, 1.0f},                     // a
    {kDigitWidth - kStroke, 0.5f, kDigitWidth, 1.0f},                           // b
    {kDigitWidth - kStroke, 0.0f, kDigitWidth, 0.5f},                           // c
    {kStroke, 0.0f, kDigitWidth - kStroke, kStroke},                            // d
    {0.0f, 0.0f, kStroke, 0.5f},                                                // e
    {0.0f, 0.5f, kStroke, 1.0f},                                                // f
    {kStroke, 0.5f - kStroke / 2, kDigitWidth - kStroke, 0.5f + kStroke / 2}};  // g

static float advanceOf(char c) {
    return c >= '0' && c <= '9' ? kDigitAdvance : kMarkAdvance;
}

// Cell units to clip coordinates: x = originX + u * scaleX, y = originY + v * scaleY.
struct Placement {
    float originX, originY, scaleX, scaleY;
};

static void drawBox(const Placement& at, float cellX, const Box& box) {
    const float x0 = at.originX + (cellX + box.x0) * at.scaleX;
    const float x1 = at.originX + (cellX + box.x1) * at.scaleX;
    const float y0 = at.originY + box.y0 * at.scaleY;
    const float y1 = at.originY + box.y1 * at.scaleY;
    glVertex3f(x0, y0, 0.0f);
    glVertex3f(x1, y0, 0.0f);
    glVertex3f(x1, y1, 0.0f);
    glVertex3f(x0, y1, 0.0f);
}

void drawTimeDigits(const char* text, int viewWidth, int viewHeight) {
    if (viewWidth <= 0 || viewHeight <= 0) return;
    glViewport(0, 0, viewWidth, viewHeight);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    float width = 0.0f;
    for (const char* c = text; *c; ++c) width += advanceOf(*c);
    width -= kDigitAdvance - kDigitWidth;  // no gap after the last digit
    // Square pixels: a unit is the same number of pixels across and up.
    const float unitPixels = kTextHeightShare * static_cast<float>(viewHeight);
    Placement at;
    at.scaleY = 2.0f * unitPixels / static_cast<float>(viewHeight);
    at.scaleX = 2.0f * unitPixels / static_cast<float>(viewWidth);
    at.originX = -0.5f * width * at.scaleX;
    at.originY = -0.5f * at.scaleY;

    glColor3f(0.6f, 0.6f, 0.6f);
    glBegin(GL_QUADS);
    float cellX = 0.0f;
    for (const char* c = text; *c; ++c) {
        if (*c >= '0' && *c <= '9') {
            for (int segment = 0; segment < 7; ++segment) {
                if (kSegments[*c - '0'] & (1 << segment)) {
                    drawBox(at, cellX, kSegmentBoxes[segment]);
                }
            }
        } else if (*c == ':') {
            drawBox(at, cellX, {0.0f, 0.22f, kStroke, 0.22f + kStroke});
            drawBox(at, cellX, {0.0f, 0.66f, kStroke, 0.66f + kStroke});
        } else if (*c == '.') {
            drawBox(at, cellX, {0.0f, 0.0f, kStroke, kStroke});
        }
        cellX += advanceOf(*c);
    }
    glEnd();
}
