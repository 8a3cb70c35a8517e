#include "shell/player.h"

#include <GL/gl.h>

#include <cstdio>

#include "music/music.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "render/time_digits.h"
#include "shell/run_up.h"
#include "shell/show_state.h"
#include "shell/window.h"

constexpr int kKeySpace = 32;  // Windows virtual-key codes
constexpr int kKeyHome = 36;
constexpr int kKeyLeft = 37;
constexpr int kKeyRight = 39;
constexpr int kKeyM = 'M';
constexpr double kSeekStepSeconds = 10.0;

// A run-up runs in slices this long, so that the window's messages (Escape, another key) and, on
// the web page, the browser get their turns in between.
constexpr uint32_t kRunUpSliceMs = 50;
constexpr uint32_t kPausedPollMs = 10;

static struct Player {
    bool paused;
    bool seekAsked;
    int askedFrame;
    int targetFrame;    // of the run-up under way
    bool restartClock;  // the pause is over: the next frame's step counts from now
    bool announce;      // the first frame at the new position has been drawn: say so
    bool fromKey;       // the move came from a key, not from demo --from
    bool muted;
    uint32_t askedAtMs;
    void (*pauseListener)(bool paused, double seconds);
    int pressesSeen[256];
} player;

uint32_t livePosition() {
    // While the music stands (a pause, a move under way) nothing is about to be heard: no lead,
    // so that a pause tells the moment heard.
    const bool standing = player.paused || player.seekAsked || runningUp();
    const uint32_t heard = queryMusicPosition(musicStream, clockMs());
    return standing ? heard : seenAudioBytes(heard);
}

static double secondsOf(uint32_t position) {
    return static_cast<double>(position) / byteRateOf(musicSoundFormat());
}

// The frame of the run-up's clock the show stands at, or will once the move under way is done.
static int currentFrame() {
    if (player.seekAsked) return player.askedFrame;
    if (runningUp()) return player.targetFrame;
    return frameAtTime(secondsOf(livePosition()), kRunUpFps);
}

static void tellPause() {
    if (!player.pauseListener) return;
    player.pauseListener(player.paused, static_cast<double>(currentFrame()) / kRunUpFps);
}

static void askSeek(int frame) {
    // The music waits from the key on; the run-up's end sets it going again from its new place.
    if (!player.paused && !player.seekAsked && !runningUp()) pauseMusic(true, clockMs());
    player.seekAsked = true;
    player.askedFrame = frame;
    player.askedAtMs = clockMs();
}

void startPlayerAt(int frame) {
    player.fromKey = false;
    askSeek(frame);
}

static void pressPlayerKey(int key) {
    if (key == kKeyM) {
        player.muted = !player.muted;
        muteMusic(player.muted);
        std::puts(player.muted ? "demo: muted" : "demo: sound on");
        std::fflush(stdout);
        return;
    }
    if (key == kKeySpace) {
        player.paused = !player.paused;
        // During a move the music is held anyway and goes on at its end unless paused.
        if (!player.seekAsked && !runningUp()) pauseMusic(player.paused, clockMs());
        if (!player.paused) player.restartClock = true;
        tellPause();
        return;
    }
    const int step = frameAtTime(kSeekStepSeconds, kRunUpFps);
    const int last = lastShowFrame(kRunUpFps, musicSoundFormat());
    int frame = 0;
    if (key == kKeyRight) frame = currentFrame() + step;
    if (key == kKeyLeft) frame = currentFrame() - step;
    if (frame < 0) frame = 0;
    if (frame > last) frame = last;
    player.fromKey = true;
    askSeek(frame);
}

// Black over the whole client, with the time the move is going to, while its run-up goes on
// behind it. The show's state is kept around it, and the run-up's view and scissor put back.
static void showMoveFrame() {
    ShowState state;
    saveShowState(state);
    GLint viewport[4], scissor[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    const double seconds = static_cast<double>(player.targetFrame) / kRunUpFps;
    drawTimeDigits(formatShowTime(seconds).c_str(), viewWidth(), viewHeight());
    presentFrame();
    restoreShowState(state);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    glEnable(GL_SCISSOR_TEST);
}

static void takeKeyPresses() {
    for (int key : {kKeySpace, kKeyHome, kKeyLeft, kKeyRight, kKeyM}) {
        for (; player.pressesSeen[key] < keyPresses[key]; ++player.pressesSeen[key]) {
            pressPlayerKey(key);
        }
    }
}

PlayerPass playerPass() {
    // The first frame at the new place has been shown by now.
    if (player.announce) {
        player.announce = false;
        std::printf("demo: at %s, %u ms after the %s\n",
                    formatShowTime(static_cast<double>(player.targetFrame) / kRunUpFps).c_str(),
                    clockMs() - player.askedAtMs, player.fromKey ? "key" : "start");
        std::fflush(stdout);
    }
    takeKeyPresses();
    if (player.seekAsked) {
        player.seekAsked = false;
        player.targetFrame = player.askedFrame;
        beginRunUp(player.targetFrame, kRunUpFps, musicSoundFormat());
    }
    if (runningUp()) {
        if (!continueRunUp(kRunUpSliceMs)) {
            // Every slice: a page's canvas keeps a picture only until the next one is drawn.
            showMoveFrame();
            return PlayerPass::Hold;
        }
        const uint32_t position = runUpPosition();
        endRunUp();
        seekMusic(position, clockMs());
        if (!player.paused) pauseMusic(false, clockMs());
        if (player.paused) tellPause();
        player.restartClock = false;
        player.announce = true;
        // Paused too: the first frame at the new position is drawn, then the show holds.
        return PlayerPass::Restart;
    }
    if (player.paused) {
        sleepMs(kPausedPollMs);
        return PlayerPass::Hold;
    }
    if (player.restartClock) {
        player.restartClock = false;
        return PlayerPass::Restart;
    }
    return PlayerPass::Play;
}

bool playerPaused() {
    return player.paused;
}

void setPauseListener(void (*listener)(bool paused, double seconds)) {
    player.pauseListener = listener;
}
