// The sound output of platform/audio.h in a web page, over Web Audio. The page has one thread, so
// the fill routine runs on it too: a timer asks for PCM in chunks a little ahead of what is heard,
// and each chunk is scheduled right after the one before it. What is heard is read from the
// AudioContext's output timestamp, against the table of scheduled chunks.
#include "platform/audio.h"

#include <emscripten.h>

#include <vector>

constexpr int kChunkFrames = 4096;  // 93 ms at 44,100 Hz

static struct AudioOutput {
    bool open;
    bool started;
    int rate;
    int channels;
    AudioFill fill;
    std::vector<uint8_t> chunk;
} output;

// The page gives the context it made on the viewer's click (browsers start sound only from
// one); without it one is made here, which may stay suspended and so never move.
EM_JS(int, webAudioOpen, (), {
    if (!Module.audioContext) {
        try {
            Module.audioContext = new AudioContext();
        } catch (error) {
            return 0;
        }
    }
    Module.webAudio =
        {ctx : Module.audioContext, chunks : [], nodes : [], end : 0, fed : 0, base : 0};
    return 1;
});

EM_JS(void, webAudioStart, (), {
    const audio = Module.webAudio;
    audio.timer = setInterval(
        function() { Module._pumpWebAudio(); }, 40);
});

// Schedules frames of 16-bit PCM right after the last chunk, or a little ahead of now after a gap.
EM_JS(void, webAudioQueue, (const void* pcm, int frames, int channels, int rate), {
    const audio = Module.webAudio;
    const ctx = audio.ctx;
    const buffer = ctx.createBuffer(channels, frames, rate);
    const samples = HEAP16.subarray(pcm >> 1, (pcm >> 1) + frames * channels);
    for (let c = 0; c < channels; ++c) {
        const data = buffer.getChannelData(c);
        for (let i = 0; i < frames; ++i) data[i] = samples[i * channels + c] / 32768;
    }
    const node = ctx.createBufferSource();
    node.buffer = buffer;
    node.connect(ctx.destination);
    const start = Math.max(audio.end, ctx.currentTime + 0.02);
    node.start(start);
    audio.nodes.push(node);
    node.onended = function() {
        audio.nodes.splice(audio.nodes.indexOf(node), 1);
    };
    audio.chunks.push({
        start : start,
        bytes : audio.fed,
        frames : frames,
        rate : rate,
        frameBytes : channels * 2
    });
    audio.fed += frames * channels * 2;
    audio.end = start + frames / rate;
    // What was heard more than a few seconds ago is never asked about again.
    while (audio.chunks.length > 2 && audio.chunks[1].start + 5 < ctx.currentTime) {
        audio.chunks.shift();
    }
});

EM_JS(int, webAudioWantsMore, (), {
    const audio = Module.webAudio;
    return audio.end - audio.ctx.currentTime < 0.5 ? 1 : 0;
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

// Bytes of the queued PCM that have reached the listener, modulo 2^32.
EM_JS(uint32_t, webAudioHeardBytes, (double heard), {
    const audio = Module.webAudio;
    let bytes = audio.base;  // until the first chunk since the start or a drop is heard
    for (let i = audio.chunks.length - 1; i >= 0; --i) {
        const chunk = audio.chunks[i];
        if (chunk.start > heard) continue;
        const frames = Math.min(chunk.frames, Math.floor((heard - chunk.start) * chunk.rate));
        bytes = chunk.bytes + frames * chunk.frameBytes;
        break;
    }
    return bytes % 4294967296;
});

EM_JS(void, webAudioClose, (), {
    const audio = Module.webAudio;
    if (!audio) return;
    clearInterval(audio.timer);
    for (const node of audio.nodes.slice()) node.stop();
    Module.webAudio = null;
});

// Stops what is scheduled; the next chunk starts a little ahead of now and counts from fedBytes.
EM_JS(void, webAudioDrop, (uint32_t fedBytes), {
    const audio = Module.webAudio;
    for (const node of audio.nodes.slice()) node.stop();
    audio.nodes = [];
    audio.chunks = [];
    audio.fed = fedBytes;
    audio.base = fedBytes;
    audio.end = 0;
});

// A suspended context's clock stands still, so what is heard does too, and no chunk is wanted.
EM_JS(void, webAudioPause, (int paused), {
    const ctx = Module.webAudio.ctx;
    (paused ? ctx.suspend() : ctx.resume()).catch(function(){});
});

extern "C" EMSCRIPTEN_KEEPALIVE void pumpWebAudio() {
    if (!output.started || !output.fill) return;
    const int bytes = kChunkFrames * output.channels * 2;
    output.chunk.resize(static_cast<size_t>(bytes));
    while (webAudioWantsMore()) {
        output.fill(output.chunk.data(), bytes);
        webAudioQueue(output.chunk.data(), kChunkFrames, output.channels, output.rate);
    }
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
bool setAudioSource(int rate, int channels, AudioFill fill, std::string& error) {
    if (!output.open) {
        error = "no audio output is open";
        return false;
    }
    output.rate = rate;
    output.channels = channels;
    output.fill = fill;
    return true;
}

// The first chunk is asked for from the timer, after start-up has returned to the browser, so
// playback has started by then and every chunk carries the music.
void startAudioOutput() {
    if (!output.open || output.started) return;
    output.started = true;
    webAudioStart();
}

void closeAudioOutput() {
    if (output.open) webAudioClose();
    output = AudioOutput{};
}

// The page has one thread: the fill routine runs only from the timer, never during a call.
void lockAudioOutput() {}
void unlockAudioOutput() {}

void dropQueuedAudio(uint32_t fedBytes) {
    if (output.open) webAudioDrop(fedBytes);
}

void pauseAudioOutput(bool paused) {
    if (output.open) webAudioPause(paused ? 1 : 0);
}

const char* audioDriverName() {
    return output.open ? "webaudio" : "";
}

uint32_t heardAudioBytes(uint32_t fedBytes) {
    if (!output.started) return 0;
    const uint32_t heard = webAudioHeardBytes(webAudioHeardTime());
    // Both count the same chunks from the same start; the fill's count never trails.
    return heard < fedBytes ? heard : fedBytes;
}
