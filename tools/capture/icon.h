// tools/capture/icon.h: the program's icon, a square cut from the middle of a frame of the show.
#pragma once

#include <cstdint>
#include <vector>

constexpr int kIconSizes[] = {48, 64, 128, 256};  // the hicolor sizes installed
constexpr int kIconScene = 10;  // a bright burst that fills the middle of the picture

// side x side pixels, RGB, top row first, from a whole frame (bottom row first): the middle
// square of side * k pixels, k as large as the frame's height allows, each pixel the mean of its
// k x k block.
void makeIcon(const uint8_t* frame, int side, std::vector<uint8_t>& rgb);
