#include "tools/capture/icon.h"

#include "shell/show_run.h"

void makeIcon(const uint8_t* frame, int side, std::vector<uint8_t>& rgb) {
    // A whole number of frame pixels per icon pixel: a plain box filter, no resampling.
    const int k = kShowHeight / side;
    const int left = (kShowWidth - side * k) / 2;
    const int bottom = (kShowHeight - side * k) / 2;
    rgb.assign(static_cast<size_t>(side) * side * 3, 0);
    for (int y = 0; y < side; ++y) {
        const int frameRow = bottom + (side - 1 - y) * k;  // the icon's top is the frame's top
        for (int x = 0; x < side; ++x) {
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < k; ++dy) {
                    const uint8_t* row =
                        frame + (static_cast<size_t>(frameRow + dy) * kShowWidth + left) * 3;
                    for (int dx = 0; dx < k; ++dx) sum += row[(x * k + dx) * 3 + c];
                }
                rgb[(static_cast<size_t>(y) * side + x) * 3 + c] =
                    static_cast<uint8_t>((sum + k * k / 2) / (k * k));
            }
        }
    }
}
