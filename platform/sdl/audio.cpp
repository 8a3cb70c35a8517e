#include "platform/audio.h"

#include <SDL.h>

#include <cstring>

constexpr int kDeviceChannels = 2;
constexpr int kDeviceFrameBytes = kDeviceChannels * 2;
constexpr Uint16 kDeviceSamples = 1024;  // frames per callback: 23 ms at 44,100 Hz

// Written on the main thread while the device is paused or locked; read by the audio thread.
static struct AudioOutput {
    bool initialised;  // the audio subsystem holds one reference of ours
    SDL_AudioDeviceID device;
    int rate;
    AudioFill fill;
    SDL_AudioStream* converter;  // null when the source already has the device's format
    int sourceRate;
    int sourceFrameBytes;
} output;

// Audio thread only: one conversion step's worth of source PCM.
static uint8_t convertBuffer[16384];

static void fillConverted(Uint8* out, int bytes) {
    for (;;) {
        const int missing = bytes - SDL_AudioStreamAvailable(output.converter);
        if (missing <= 0) break;
        // Ask the source only for about what the device still lacks, so the source runs at most
        // one small step ahead of what the device has taken.
        const int64_t frames =
            int64_t{missing} / kDeviceFrameBytes * output.sourceRate / output.rate + 1;
        int put = static_cast<int>(frames) * output.sourceFrameBytes;
        const int capacity = static_cast<int>(sizeof convertBuffer) / output.sourceFrameBytes *
                             output.sourceFrameBytes;
        if (put > capacity) put = capacity;
        output.fill(convertBuffer, put);
        if (SDL_AudioStreamPut(output.converter, convertBuffer, put) != 0) {
            std::memset(out, 0, static_cast<size_t>(bytes));
            return;
        }
    }
    SDL_AudioStreamGet(output.converter, out, bytes);
}

static void fillDevice(void*, Uint8* out, int bytes) {
    if (!output.fill) {
        std::memset(out, 0, static_cast<size_t>(bytes));  // signed 16-bit silence is all zeros
    } else if (output.converter) {
        fillConverted(out, bytes);
    } else {
        output.fill(out, bytes);
    }
}

static SDL_AudioDeviceID openDefaultDevice(int rate) {
    SDL_AudioSpec wanted{};
    wanted.freq = rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kDeviceChannels;
    wanted.samples = kDeviceSamples;
    wanted.callback = fillDevice;
    // No changes allowed: SDL converts to whatever the hardware takes.
    return SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
}

static bool initAndOpen(int rate) {
    quietSoundLibrary();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    output.device = openDefaultDevice(rate);
    if (output.device != 0) {
        output.initialised = true;
        return true;
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

bool openAudioOutput(int rate, bool& silent, std::string& reason) {
    closeAudioOutput();
    silent = false;
    output.rate = rate;
    if (initAndOpen(rate)) {
        // Asked for by name (SDL_AUDIODRIVER=dummy): as silent as the fallback below.
        silent = SDL_strcmp(SDL_GetCurrentAudioDriver(), "dummy") == 0;
        if (silent) reason = "SDL's dummy audio driver plays to nowhere";
        return true;
    }
    reason = SDL_GetError();
    // SDL's dummy driver swallows the samples at the pace a real device would take them.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const bool opened = initAndOpen(rate);
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!opened) {
        reason += "; no silent output either: ";
        reason += SDL_GetError();
        return false;
    }
    silent = true;
    return true;
}

bool setAudioSource(int rate, int channels, uint32_t, AudioFill fill, std::string& error) {
    if (output.device == 0) {
        error = "no audio output is open";
        return false;
    }
    SDL_AudioStream* converter = nullptr;
    if (rate != output.rate || channels != kDeviceChannels) {
        converter = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(channels), rate,
                                       AUDIO_S16SYS, kDeviceChannels, output.rate);
        if (!converter) {
            error = SDL_GetError();
            return false;
        }
    }
    SDL_LockAudioDevice(output.device);
    SDL_AudioStream* previous = output.converter;
    output.converter = converter;
    output.sourceRate = rate;
    output.sourceFrameBytes = channels * 2;
    output.fill = fill;
    SDL_UnlockAudioDevice(output.device);
    if (previous) SDL_FreeAudioStream(previous);
    return true;
}

void startAudioOutput() {
    if (output.device != 0) SDL_PauseAudioDevice(output.device, 0);
}

void lockAudioOutput() {
    if (output.device != 0) SDL_LockAudioDevice(output.device);
}

void unlockAudioOutput() {
    if (output.device != 0) SDL_UnlockAudioDevice(output.device);
}

void dropQueuedAudio(uint32_t) {
    if (output.converter) SDL_AudioStreamClear(output.converter);
}

// The fill routine hands the device silence while muted.
void muteAudioOutput(bool) {}

void pauseAudioOutput(bool paused) {
    if (output.device != 0) SDL_PauseAudioDevice(output.device, paused ? 1 : 0);
}

uint32_t heardAudioBytes(uint32_t fedBytes) {
    return fedBytes;
}

uint32_t seenAudioBytes(uint32_t heardBytes) {
    return heardBytes;
}

void timeShownFrame(uint32_t, uint32_t, uint32_t) {}

void leadAudio(bool) {}

void closeAudioOutput() {
    // Closing waits for the audio thread to end, so nothing below races with it.
    if (output.device != 0) SDL_CloseAudioDevice(output.device);
    if (output.converter) SDL_FreeAudioStream(output.converter);
    if (output.initialised) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    output = AudioOutput{};
}

const char* audioDriverName() {
    const char* name = output.device != 0 ? SDL_GetCurrentAudioDriver() : nullptr;
    return name ? name : "";
}
