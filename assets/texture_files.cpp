// The pictures' files by slot (assets/textures.h), apart from the loader: where the kit is looked
// for (assets/data_dir.cpp) needs the names without GL, and so do the fuzzers that link it.
#include "assets/textures.h"

const char* const kSlotFiles[kPictureCount] = {
    "tex1.jpg",   "tex2.jpg",   "tex3.jpg",     "tex4.jpg",      "tex5.jpg",
    "mask.jpg",   "tex6.jpg",   "ballmap3.jpg", "cloud2.jpg",    "tex7.jpg",
    "blast2.jpg", "man.jpg",    "man2.jpg",     "man3.jpg",      "mask2.jpg",
    "trez.jpg",   "trezbk.jpg", "mask3.jpg",    "texture00.jpg",
};
