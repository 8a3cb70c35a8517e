// assets/textures.h: the texture table, which loadTextures() alone writes: once, on the main thread
// with the GL context current. It decodes the pictures and makes their mip levels on decoder
// threads of its own (one fewer than the usable processors, one to eight) while it uploads; they
// are joined before it returns.
#pragma once

#include <GL/gl.h>

#include <string>

constexpr int kTextureSlotCount = 20;
constexpr int kPictureCount = kTextureSlotCount - 1;  // the last slot never gets a picture

extern const char* const kSlotFiles[kPictureCount];  // slot -> file in the kit's folder
// Slots in the order their pictures are decoded; the first bad one in this order is reported.
extern const int kDecodeOrder[kPictureCount];

// The slots the layers draw with, named for what their pictures show or do (file in data/).
constexpr int kSlotSkin = 0;        // tex1.jpg: the tower, the mirrored object, the backdrop
constexpr int kSlotFlame = 2;       // tex3.jpg: the satellites, the wire loop, second fans
constexpr int kSlotRings = 3;       // tex4.jpg: the tower's swirl
constexpr int kSlotColumn = 4;      // tex5.jpg: the tower's scrolling column
constexpr int kSlotRoundMask = 5;   // mask.jpg: the overlay most layers end with
constexpr int kSlotRays = 6;        // tex6.jpg
constexpr int kSlotBall = 7;        // ballmap3.jpg
constexpr int kSlotCloud = 8;       // cloud2.jpg
constexpr int kSlotStars = 9;       // tex7.jpg: the wire layer's added overlay
constexpr int kSlotBlast = 10;      // blast2.jpg: the blast's first sprites
constexpr int kSlotFirstFace = 11;  // man.jpg, man2.jpg, man3.jpg: the face's flip-book
constexpr int kSlotLastFace = 13;
constexpr int kSlotStripeMask = 14;  // mask2.jpg: the face layer's overlay
constexpr int kSlotTitle = 15;       // trez.jpg: the blast's overlay
constexpr int kSlotStreak = 16;      // trezbk.jpg: the blast's second sprites
constexpr int kSlotBarMask = 17;     // mask3.jpg: the ball mask swirl's overlay
constexpr int kSlotTiles = 18;       // texture00.jpg

extern GLuint textureIds[kTextureSlotCount];  // slot -> GL name; 19 is never filled

// Decodes the nineteen pictures and uploads them with mip-maps; leaves slot 18 bound.
bool loadTextures(std::string& error);
