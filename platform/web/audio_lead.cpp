// The web page's lead of what is seen over what is heard (platform/audio.h seenAudioBytes),
// measured once per pass of the live loop. Main thread (the page's only one).
//
// A frame reaches the screen only well after its pass has run: the browser's GPU process draws it
// while the next frame's pass is made, and composites it after that; in software rendering a frame
// takes a good part of a second. So the timeline reads the music as it will be heard when the
// frame it picks the scene for is on the screen: measured on the screen (tests/web/sync_bench.mjs)
// that is two of the page's animation frames after the pass begins and a refresh or two; and the
// threshold is crossed at a point spread evenly over the frame before, half a frame more. The
// frame's length is measured as the page runs, from one animation frame's pass to the next.
#include "platform/audio.h"
#include "platform/clock.h"

constexpr float kFramesUntilSeen = 2.5f;
constexpr uint32_t kBrowserShowsAfterMs = 33;
constexpr uint32_t kMaxFrameMs = 1000;  // a longer pause (a hidden tab) does not move the lead

static struct AudioLead {
    bool off;  // leadAudio(false)
    uint32_t lastHeardBytes;
    uint32_t lastFrameStartMs;
    float meanFrameMs;
    uint32_t bytes;
} lead;

uint32_t seenAudioBytes(uint32_t heardBytes) {
    return lead.off ? heardBytes : heardBytes + lead.bytes;
}

void leadAudio(bool on) {
    lead.off = !on;
    lead.lastFrameStartMs = clockMs();
}

void timeShownFrame(uint32_t heardBytes, uint32_t byteRate, uint32_t sampleFrameBytes) {
    // Paused, moving to another moment or not yet started, the music stands: no lead then.
    const bool standing = heardBytes == lead.lastHeardBytes;
    lead.lastHeardBytes = heardBytes;
    const uint32_t now = clockMs();
    const uint32_t frameMs = now - lead.lastFrameStartMs;
    lead.lastFrameStartMs = now;
    if (standing) {
        lead.bytes = 0;
    } else if (frameMs <= kMaxFrameMs) {
        lead.meanFrameMs += (static_cast<float>(frameMs) - lead.meanFrameMs) * 0.25f;
        const float leadMs = kFramesUntilSeen * lead.meanFrameMs + kBrowserShowsAfterMs;
        lead.bytes = static_cast<uint32_t>(leadMs * static_cast<float>(byteRate) / 1000.0f) /
                     sampleFrameBytes * sampleFrameBytes;
    }
}
