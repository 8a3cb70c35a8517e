// music/music.h: the soundtrack, decoded on the audio thread and played in a loop. Every routine
// here is called from the main thread; the audio callback runs on SDL's thread.
#pragma once

#include <cstdint>

constexpr int kMusicVersion = 1;
constexpr char kSoundtrackFile[] = "untitled.mp3";  // in the kit's folder: see assets/data_dir.h

extern uint32_t musicStream;  // 0: no stream; set once by startMusic
// The clock a show without sound keeps time by: clockMs, ms wrapping modulo 2^32. Swapped only by
// tests, before startPlayback.
extern uint32_t (*musicClockMs)();

int musicVersion();
void startMusic();     // opens the output and the soundtrack; playback waits for startPlayback
void startPlayback();  // looped, from the start of the file
// Bytes of decoded PCM played; lock-free. With nothing to hear (no stream, or no sound device)
// the bytes that would have played by musicClockMs since startPlayback.
uint32_t queryMusicPosition(uint32_t stream);
void releaseMusic();  // stops output and frees everything; safe when nothing started, and twice
