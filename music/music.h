// music/music.h: the soundtrack, decoded on the audio thread and played in a loop. Every routine
// here is called from the main thread; the audio callback runs on SDL's thread. The music reads
// no clock: a routine that needs the time is given the caller's (nowMs: clockMs of
// platform/clock.h in the demo, ms wrapping modulo 2^32), which a show without sound keeps its
// position by.
#pragma once

#include <cstdint>

#include "music/sound_format.h"

constexpr int kMusicVersion = 1;
constexpr char kSoundtrackFile[] = "untitled.mp3";  // in the kit's folder: see assets/data_dir.h

extern uint32_t musicStream;  // 0: no stream; set once by startMusic

int musicVersion();
void startMusic();  // opens the output and the soundtrack; playback waits for startPlayback
void startPlayback(uint32_t nowMs);  // looped, from the start of the file
// Bytes of decoded PCM played; lock-free. With nothing to hear (no stream, or no sound device)
// the bytes that would have played between startPlayback and nowMs.
uint32_t queryMusicPosition(uint32_t stream, uint32_t nowMs);
// Playback goes on from this position, in bytes of the decoded PCM from the start of the first
// pass (beyond the file's length: that far into the loop); the position query counts on from it.
// With nothing to hear the clock is set to it too.
void seekMusic(uint32_t position, uint32_t nowMs);
void pauseMusic(bool paused,
                uint32_t nowMs);  // output and position stand still, or go on; the clock too
// The output plays silence, or the music again; the position runs on either way, so the scenes
// stay in step with what is heard after.
void muteMusic(bool muted);
// The soundtrack's length in seconds, read from its frames' headers at startMusic without
// decoding them; 0 with no stream.
double soundtrackSeconds();
// The format whose bytes the position counts: the stream's, or the clock's 44,100 Hz stereo.
SoundFormat musicSoundFormat();
void releaseMusic();  // stops output and frees everything; safe when nothing started, and twice
