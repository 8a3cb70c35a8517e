// shell/player.h: the viewer's hold on the live show. Space pauses and resumes the music and the
// picture together; Right and Left move 10 s on and back, Home to the start; M mutes and unmutes;
// demo --from starts anywhere. Every move is a run-up (shell/run_up.h) from the last saved moment
// before it, a dark frame with the time it goes to showing while it takes long, after which the
// music goes on from the new position. A show played without them runs as it always has. Main
// thread.
#pragma once

#include <cstdint>

enum class PlayerPass {
    Play,     // the frame pass as always
    Restart,  // the frame clock starts again from now, then the frame pass
    Hold,     // no frame this pass: paused, or a run-up under way
};

// After startDemo, before the first frame pass: the show starts at that frame of the run-up's
// clock (at most lastShowFrame), the music at the same moment.
void startPlayerAt(int frame);
// Once per loop pass in which no message waited: acts on the presses counted since the last
// (keyPresses), then says what the pass does.
PlayerPass playerPass();
bool playerPaused();
// Told when the show pauses (with the position in seconds), and when it goes on.
void setPauseListener(void (*listener)(bool paused, double seconds));

// The music's position as the live show's timeline reads it, now: what will have been heard when
// the frame drawn now is seen (platform/audio.h seenAudioBytes of queryMusicPosition at clockMs),
// a little ahead of what is heard on the web page; while the music stands, what is heard.
uint32_t livePosition();
