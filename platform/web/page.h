// platform/web/page.h: what only the web page has beside platform/window.h: the browser's
// animation frames in place of a loop of our own, and what the page's script hears of the show.
// Main thread (the page's only one).
#pragma once

#include <cstdint>

// Calls pass once per frame the browser displays, until pass returns false; returns at once.
void runOnAnimationFrames(bool (*pass)());
// The position the page's script reads as _pagePlaybackPosition(): what has been heard.
void publishPlaybackPosition(uint32_t (*position)());
// The position the tests read as _pageTimelinePosition(): the timeline's, what will have been
// heard when the frame drawn now is seen.
void publishTimelinePosition(uint32_t (*position)());
void reportFrameShown(int frame);  // the deterministic mode has drawn its frame
void reportShowEnded();            // Escape or the end: the page offers to play again
// The kit read through: a line for each file the show cannot use ("" when none), and the
// soundtrack's fault apart ("" when it plays), since the show can go on without it.
void reportKitChecked(const char* faults, const char* soundtrackFault);
// A row of the timeline as the bench reads it: the scene comes in once the music is past position.
struct SceneCue {
    uint32_t position;  // bytes of the music
    int scene;
};
// For the bench: once the show has started, with the timeline's rows and the bytes a second the
// music's position counts; then after each of its frames with the scene it drew and the music
// heard by then. Scenes 1 .. sceneCount are counted. A frame of a scene other than the last
// frame's is the first of a scene change, handed to the browser when the music heard had gone
// this far past the row that brought that scene in (the one nearest to it), in ms (below 0: not
// yet there).
void startCountingFrames(int sceneCount, const SceneCue* cues, int cueCount, uint32_t byteRate);
void countShownFrame(int scene, uint32_t heardBytes);
// Paused at that many seconds into the music (the page shows it in its address, #t=72.4), or
// going on (the address loses it).
void reportPause(bool paused, double seconds);
