// platform/audio.h: the one sound output over SDL: the default device, 16-bit stereo, fed by a fill
// routine on SDL's audio thread (on the web page, Web Audio: one pass decoded whole on the page's
// own thread). Open, feed, start and close from the main thread.
#pragma once

#include <cstdint>
#include <string>

// Runs on SDL's audio thread: writes exactly `bytes` bytes of 16-bit PCM in the source's format.
using AudioFill = void (*)(uint8_t* out, int bytes);

// The default device at `rate` Hz, running silent once started. When no device opens, a silent
// output takes its place that consumes samples at about real-time pace (its pace is not a clock);
// `silent` is then set and `reason` has SDL's words for the real device. `silent` and `reason` are
// also set when the driver asked for is SDL's dummy. False (and `reason`) only when neither opens.
bool openAudioOutput(int rate, bool& silent, std::string& reason);
// Before the output opens: the system sound library's own error lines off (ALSA's), since
// openAudioOutput's reason says what matters. openAudioOutput calls it.
void quietSoundLibrary();
// Feeds the output from `fill` at the source's own rate and channel count; converted for the device
// when they differ. False, with SDL's reason, when no conversion exists. The source repeats every
// `loopBytes` bytes (0: not known); an output that decodes a whole pass ahead (the page's) uses it.
bool setAudioSource(int rate, int channels, uint32_t loopBytes, AudioFill fill, std::string& error);
void startAudioOutput();
// Of the `fedBytes` bytes the fill routine has written since playback began, those the listener
// has heard. SDL cannot tell, so it answers fedBytes; the page's output, whose fill ran a whole
// pass ahead, counts by its audio clock alone.
uint32_t heardAudioBytes(uint32_t fedBytes);
// What the listener will have heard when the frame drawn now is on the screen. Natively that is
// heardBytes: a frame is seen as it is presented. On the web page it is heardBytes plus a lead:
// the browser shows a frame well after its pass has run, and a software-rendered frame takes a
// good part of a second, so a scene's first frame would be seen slow frames late without it.
uint32_t seenAudioBytes(uint32_t heardBytes);
// Once per pass of the live show's loop: heardBytes is what has been heard by then, counted in
// byteRate bytes a second and whole sample frames of sampleFrameBytes; the page measures its lead
// from these, and drops it while the music stands. Nothing natively.
void timeShownFrame(uint32_t heardBytes, uint32_t byteRate, uint32_t sampleFrameBytes);
// Off: seenAudioBytes answers what is heard, as natively (the page's --no-lead, for the bench's
// comparison). On from the start; leadAudio also starts the first frame's measure.
void leadAudio(bool on);
// Between the two the fill routine does not run, so its source may be moved; nothing is heard
// missing, since the device plays what it was handed. Safe when nothing is open.
void lockAudioOutput();
void unlockAudioOutput();
// While locked: forgets the PCM handed on but not yet converted or scheduled; what is heard from
// here counts on from fedBytes (the fill routine's own count from now on).
void dropQueuedAudio(uint32_t fedBytes);
// The device takes no samples and the fill routine is not called, or both go on.
void pauseAudioOutput(bool paused);
// Silent or heard again, for an output whose fill ran ahead (the page's); SDL's plays the silence
// the fill routine gives while muted.
void muteAudioOutput(bool muted);
void closeAudioOutput();  // stops the audio thread and closes; safe when nothing is open
const char*
audioDriverName();  // the SDL driver in use ("pulseaudio", "dummy", ...); "" when closed
