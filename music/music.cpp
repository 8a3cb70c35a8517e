#include "music/music.h"

uint32_t musicStream = 0;

int musicVersion() { return kMusicVersion; }
void startMusic() {}
void startPlayback() {}
uint32_t queryMusicPosition(uint32_t) { return 0; }
void releaseMusic() {}
