// shell/show_run.h: the show run headless as runDemo runs it (an offscreen context of the
// frame's size, initScene, resizeView, clock at 0, then the live loop's frame passes), with the
// virtual clock in place of the system clock and the audio device. demo-capture, the page's frame
// mode and the golden tests run the show through it. Main thread only; one show per process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "music/sound_format.h"
#include "shell/virtual_clock.h"
#include "shell/window.h"

// The show's own frame (shell/window.h), and the capture's unless --size asks for another.
constexpr int kShowFrameBytes = kShowWidth * kShowHeight * 3;

// The size of every frame drawn, read and written, with the show scaled into it as demo --fit
// scales it; written only by demo-capture's arguments, before the first show opens.
extern int frameWidth, frameHeight;
size_t frameBytes();  // of one frame at that size, RGB without padding

struct ShowPlan {
    int fps;
    SoundFormat sound;
    int lastFrame;                // the frame whose pass ends the show
    std::vector<uint8_t> scenes;  // scenes[n]: the scene frame n draws; [0] unused
};

struct SceneSpan {
    int scene;
    int first, last;  // frames
};

// Runs the timeline alone from the start of the show over the clock's positions, then rewinds it
// again (rewindShow): call it before openShow, never while a show is under way.
void planShow(int fps, SoundFormat sound, ShowPlan& plan);
std::vector<SceneSpan> sceneSpans(const ShowPlan& plan);  // in showing order
// The middle of the scene's first appearance, the frame that stands for it (the contact sheet,
// the icon, the golden frames); 0 when the show never reaches it.
int sceneMiddleFrame(const ShowPlan& plan, int scene);

extern double initSceneMs;  // how long openShow's initScene took

// Context, initScene and the letterbox as runDemo makes them, scaled to the frame's size; error
// has the loaders' text.
bool openShow(const ShowPlan& plan, std::string& error);
// Called from the present step of each frame pass, with the back buffer complete.
void setPresentHook(void (*hook)(int frame));
// Full: the letterbox resizeView set. Otherwise a 1 x 1 viewport, for frames nobody looks at:
// what the layers count per call does not depend on how many pixels they fill.
void setFullView(bool full);
// On: frames that only carry the show's state forward, inside a 1 x 1 view: the meshes make
// every call but their draws and the clear is cut to one pixel, so each count and GL state
// ends as a drawn frame leaves it. Off puts the draws and the whole clear back.
void setStateOnly(bool on);
// The show as it stands after that frame of a run from the start (0: the start), whatever ran
// before: rewound and run up (shell/run_up.h) with the frames it carries, the view full. The next
// runFrame draws the frame after it; frame must be at most lastShowFrame.
void seekShow(int frame);
// The same in slices of about sliceMs of the system clock, for a caller that gives its thread back
// in between (the page's frame mode): beginShowSeek, then continueShowSeek until it is true.
void beginShowSeek(int frame);
bool continueShowSeek(uint32_t sliceMs);
bool runFrame();               // the next frame pass; true when that pass ended the show
int framesRun();               // frames presented so far
void readFrame(uint8_t* rgb);  // frameBytes() of the back buffer, bottom row first
void closeShow();  // releases what a shutdown that did not run would have, and the context
