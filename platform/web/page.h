// platform/web/page.h: what only the web page has beside platform/window.h: the browser's
// animation frames in place of a loop of our own, and what the page's script hears of the show.
// Main thread (the page's only one).
#pragma once

#include <cstdint>

// Calls pass once per frame the browser displays, until pass returns false; returns at once.
void runOnAnimationFrames(bool (*pass)());
// The position the page's script reads as _pagePlaybackPosition(): the timeline's own source.
void publishPlaybackPosition(uint32_t (*position)());
void reportFrameShown(int frame);  // the deterministic mode has drawn its frame
void reportShowEnded();            // Escape or the end: the page offers to play again
// The kit read through: a line for each file the show cannot use ("" when none), and the
// soundtrack's fault apart ("" when it plays), since the show can go on without it.
void reportKitChecked(const char* faults, const char* soundtrackFault);
// For the bench: once the show has started, then after each of its frames with the scene it drew
// and the music heard by then; scenes 1 .. sceneCount are counted.
void startCountingFrames(int sceneCount);
void countShownFrame(int scene, uint32_t heardBytes);
// The first frame of a new scene was handed to the browser when the music heard had gone this far
// past the timeline's row that brought the scene in (below 0: not yet there).
void countSceneChange(int scene, double msPastRow);
// Paused at that many seconds into the music (the page shows it in its address, #t=72.4), or
// going on (the address loses it).
void reportPause(bool paused, double seconds);
