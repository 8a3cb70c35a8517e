// music/music.h: the soundtrack, decoded on the audio thread and played in a loop. Every routine
// here is called from the main thread; the audio callback runs on SDL's thread.
#pragma once

#include <cstdint>

constexpr int kMusicVersion = 1;
constexpr char kSoundtrackFile[] = "untitled.mp3";  // in the kit's folder: see assets/data_dir.h

extern uint32_t musicStream;  // 0: no stream; set once by startMusic

int musicVersion();
void startMusic();     // opens the output and the soundtrack; playback waits for startPlayback
void startPlayback();  // looped, from the start of the file
uint32_t queryMusicPosition(uint32_t stream);  // bytes of decoded PCM played; lock-free
void releaseMusic();  // stops output and frees everything; safe when nothing started, and twice
