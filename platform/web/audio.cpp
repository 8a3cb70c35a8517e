// The sound output of platform/audio.h in a web page, over Web Audio. The page has one thread, so
// nothing may stand between the decoder and the speaker that a busy main thread could hold up:
// once start-up has returned to the browser, one pass of the source is decoded whole into one
// AudioBuffer, which a single looping source node plays; a move starts a fresh node on the same
// buffer at the new place. What is heard is read from the AudioContext's output timestamp, against
// the moment that node started.
#include "platform/audio.h"

#include <emscripten.h>

#include <vector>

// Decoded and handed to the buffer in pieces this long, so the wasm heap holds one piece only.
constexpr int kPieceFrames = 1 << 16;  // 1.5 s at 44,100 Hz
// A source of no known length is decoded this far and played once (the show is shorter).
constexpr uint32_t kUnknownLoopSeconds = 180;

static struct AudioOutput {
    bool open;
    bool started;
    int rate;
    int channels;
    uint32_t loopBytes;  // one pass of the source, in its own bytes
    AudioFill fill;
    // Where the last move asked the music to play from; a move made before the pass is decoded
    // (the page's t=, at start-up) has left the decoder there, so the pass begins there too.
    uint32_t askedBytes;
} output;

// The page gives the context it made on the viewer's click (browsers start sound only from
// one); without it one is made here, which may stay suspended and so never move.
EM_JS(int, webAudioOpen, (), {
    if (!Module.audioContext) {
        try {
            Module.audioContext = new AudioContext({latencyHint : "playback"});
        } catch (error) {
            return 0;
        }
    }
    // buffer: the decoded pass; node: the source playing it, started at context time `start`
    // from the bytes counted as `base`; until then what is heard stands at `base`.
    const ctx = Module.audioContext;
    const gain = ctx.createGain();  // 0 while muted
    gain.connect(ctx.destination);
    // origin: the bytes' count at the buffer's first sample
    Module.webAudio =
        {ctx : ctx, gain : gain, buffer : null, node : null, start : 0, base : 0, origin : 0};
    return 1;
});

// After start-up has returned to the browser (so that playback has begun and the fill carries the
// music), the pass is decoded.
EM_JS(void, webAudioStart, (), {
    const audio = Module.webAudio;
    audio.timer = setTimeout(
        function() { Module._decodeWebAudioPass(); }, 0);
});

EM_JS(void, webAudioMakeBuffer, (int frames, int channels, int rate, double origin), {
    Module.webAudio.origin = origin;
    Module.webAudio.buffer =
        new AudioBuffer({length : frames, numberOfChannels : channels, sampleRate : rate});
});

// 16-bit PCM, interleaved, into the buffer from sample frame `at` on.
EM_JS(void, webAudioStore, (const void* pcm, int frames, int channels, int at), {
    const buffer = Module.webAudio.buffer;
    const samples = HEAP16.subarray(pcm >> 1, (pcm >> 1) + frames * channels);
    for (let c = 0; c < channels; ++c) {
        const data = buffer.getChannelData(c).subarray(at, at + frames);
        for (let i = 0; i < frames; ++i) data[i] = samples[i * channels + c] / 32768;
    }
});

// Plays the buffer from `bytes` (counted on across the loop; the buffer's place is modulo its
// length) a little ahead of now, or as soon as a suspended context (a pause) resumes.
EM_JS(void, webAudioPlayFrom, (double bytes, int frameBytes, int loop), {
    const audio = Module.webAudio;
    if (audio.node) audio.node.stop();
    audio.node = null;
    audio.base = bytes;
    if (!audio.buffer) return;
    const ctx = audio.ctx;
    const node = ctx.createBufferSource();
    node.buffer = audio.buffer;
    node.loop = loop != 0;
    node.connect(audio.gain);
    const frames = Math.floor((bytes - audio.origin) / frameBytes);
    const length = audio.buffer.length;
    const offset =
        (loop ? ((frames % length) + length) % length : frames) / audio.buffer.sampleRate;
    audio.start = ctx.currentTime + 0.02;
    if (offset >= 0 && offset < audio.buffer.duration) node.start(audio.start, offset);
    audio.node = node;
});

// The context time of the sample the listener hears now. getOutputTimestamp pairs the context time
// of the sample leaving the device with the moment it does so, which takes in every delay the
// browser knows of; outputLatency alone leaves out the context's own buffering (baseLatency). The
// latency this makes is kept for the console (demo.webAudio.latency, in seconds).
EM_JS(double, webAudioHeardTime, (), {
    const ctx = Module.webAudio.ctx;
    const stamp = ctx.getOutputTimestamp ? ctx.getOutputTimestamp() : null;
    let heard;
    if (stamp && stamp.contextTime > 0 && stamp.performanceTime > 0) {
        // Moved on to now while the context plays; a suspended one (a pause) stands still.
        const running = ctx.state == "running";
        const since = running ? (performance.now() - stamp.performanceTime) / 1000 : 0;
        heard = Math.min(stamp.contextTime + since, ctx.currentTime);
    } else {
        heard = ctx.currentTime - (ctx.baseLatency || 0) - (ctx.outputLatency || 0);
    }
    Module.webAudio.latency = ctx.currentTime - heard;
    return heard;
});

// Bytes heard, modulo 2^32: the node's start's count and what it has played since.
EM_JS(uint32_t, webAudioHeardBytes, (double heard, int rate, int frameBytes), {
    const audio = Module.webAudio;
    let bytes = audio.base;
    if (audio.node && heard > audio.start) {
        bytes += Math.floor((heard - audio.start) * rate) * frameBytes;
    }
    return bytes % 4294967296;
});

EM_JS(void, webAudioClose, (), {
    const audio = Module.webAudio;
    if (!audio) return;
    clearTimeout(audio.timer);
    if (audio.node) audio.node.stop();
    audio.gain.disconnect();
    Module.webAudio = null;
});

// A suspended context's clock stands still, so what is heard does too.
EM_JS(void, webAudioPause, (int paused), {
    const ctx = Module.webAudio.ctx;
    (paused ? ctx.suspend() : ctx.resume()).catch(function(){});
});

EM_JS(void, webAudioMute, (int muted), { Module.webAudio.gain.gain.value = muted ? 0 : 1; });

static int frameBytes() {
    return output.channels * 2;
}

extern "C" EMSCRIPTEN_KEEPALIVE void decodeWebAudioPass() {
    if (!output.started || !output.fill) return;
    const bool looped = output.loopBytes > 0;
    const uint32_t passBytes =
        looped ? output.loopBytes
               : kUnknownLoopSeconds * static_cast<uint32_t>(output.rate) * frameBytes();
    const int frames = static_cast<int>(passBytes / frameBytes());
    const uint32_t origin = looped ? output.askedBytes % output.loopBytes : output.askedBytes;
    webAudioMakeBuffer(frames, output.channels, output.rate, origin);
    std::vector<uint8_t> piece(static_cast<size_t>(kPieceFrames * frameBytes()));
    for (int at = 0; at < frames; at += kPieceFrames) {
        const int count = frames - at < kPieceFrames ? frames - at : kPieceFrames;
        output.fill(piece.data(), count * frameBytes());
        webAudioStore(piece.data(), count, output.channels, at);
    }
    webAudioPlayFrom(output.askedBytes, frameBytes(), looped ? 1 : 0);
}

bool openAudioOutput(int rate, bool& silent, std::string& reason) {
    closeAudioOutput();
    silent = false;
    if (!webAudioOpen()) {
        reason = "this browser has no Web Audio";
        return false;
    }
    output.open = true;
    output.rate = rate;
    return true;
}

// Web Audio takes any rate and channel count; the context resamples for the device.
bool setAudioSource(int rate, int channels, uint32_t loopBytes, AudioFill fill,
                    std::string& error) {
    if (!output.open) {
        error = "no audio output is open";
        return false;
    }
    output.rate = rate;
    output.channels = channels;
    output.loopBytes =
        loopBytes / static_cast<uint32_t>(channels * 2) * static_cast<uint32_t>(channels * 2);
    output.fill = fill;
    return true;
}

void startAudioOutput() {
    if (!output.open || output.started) return;
    output.started = true;
    webAudioStart();
}

void closeAudioOutput() {
    if (output.open) webAudioClose();
    output = AudioOutput{};
}

// The page has one thread: the fill routine runs only when the pass is decoded, never during a
// call.
void lockAudioOutput() {}
void unlockAudioOutput() {}

// The buffer holds the whole pass, so a move only plays it from another place.
void dropQueuedAudio(uint32_t fedBytes) {
    if (output.open && output.channels > 0) {
        output.askedBytes = fedBytes;
        webAudioPlayFrom(fedBytes, frameBytes(), output.loopBytes > 0 ? 1 : 0);
    }
}

void pauseAudioOutput(bool paused) {
    if (output.open) webAudioPause(paused ? 1 : 0);
}

void muteAudioOutput(bool muted) {
    if (output.open) webAudioMute(muted ? 1 : 0);
}

const char* audioDriverName() {
    return output.open ? "webaudio" : "";
}

// Counted from the audio clock alone: the fill ran ahead by the whole pass.
uint32_t heardAudioBytes(uint32_t) {
    if (!output.started || output.channels == 0) return 0;
    return webAudioHeardBytes(webAudioHeardTime(), output.rate, frameBytes());
}
