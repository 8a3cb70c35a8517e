#include "music/music.h"

#include <mpg123.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "assets/data_dir.h"
#include "assets/file_read.h"
#include "music/sound_format.h"
#include "platform/audio.h"
#include "platform/clock.h"

uint32_t musicStream = 0;

constexpr int kOutputRate = kDefaultSoundFormat.rate;
constexpr uint32_t kStreamHandle = 1;  // there is only ever one stream
constexpr uint32_t kWallClockBytesPerTenMs = byteRateOf(kDefaultSoundFormat) / 100;

// The whole file in memory, so the audio thread never waits on the disk. Filled by startMusic
// before the output starts; from then on only the decoder reads it, on the audio thread.
static struct Soundtrack {
    std::vector<uint8_t> bytes;
    size_t offset;
} soundtrack;

// Made on the main thread before the output starts and deleted after it closes; in between only
// the audio thread touches it (a decoder handle is not safe to share).
static mpg123_handle* decoder;
static size_t decodedSinceWrap;   // audio thread: bytes since the start of this pass of the file
static SoundFormat streamFormat;  // set with the decoder; read on the main thread
static double streamSeconds;      // the file's length; set by startMusic, main thread

// Shared by the two threads; nothing else is.
static std::atomic<bool> playing;
static std::atomic<bool> muted;
static std::atomic<uint32_t> playedBytes;  // wraps modulo 2^32 like the position it is

// Main thread: the wall clock that stands in for the position when nothing is heard: no stream,
// or a stream played into a silent output, whose pace is no clock (SDL's dummy driver paces itself
// with sleeps, the filling on top: 1 to 3 % slower than real time in the runs measured).
uint32_t (*musicClockMs)() = clockMs;
static bool positionByClock;
static bool wallClockRunning;
static uint32_t playbackStartMs;
static bool paused;
static uint32_t pausedAtMs;

static mpg123_ssize_t readSoundtrack(void* handle, void* buffer, size_t bytes) {
    Soundtrack& file = *static_cast<Soundtrack*>(handle);
    const size_t left = file.offset < file.bytes.size() ? file.bytes.size() - file.offset : 0;
    if (bytes > left) bytes = left;
    if (bytes > 0) std::memcpy(buffer, file.bytes.data() + file.offset, bytes);
    file.offset += bytes;
    return static_cast<mpg123_ssize_t>(bytes);
}

static off_t seekSoundtrack(void* handle, off_t offset, int whence) {
    Soundtrack& file = *static_cast<Soundtrack*>(handle);
    off_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<off_t>(file.offset);
    if (whence == SEEK_END) base = static_cast<off_t>(file.bytes.size());
    const off_t target = base + offset;
    if (target < 0) return -1;  // past the end is allowed, as with a file: reads there get nothing
    file.offset = static_cast<size_t>(target);
    return target;
}

// Audio thread. Decodes straight into the output and goes on from the start of the file at its
// end, within the same buffer, so the loop has no gap.
static void fillFromSoundtrack(uint8_t* out, int bytes) {
    if (!playing.load(std::memory_order_acquire)) {
        std::memset(out, 0, static_cast<size_t>(bytes));
        return;
    }
    size_t filled = 0;
    const size_t wanted = static_cast<size_t>(bytes);
    while (filled < wanted) {
        size_t done = 0;
        const int result = mpg123_read(decoder, out + filled, wanted - filled, &done);
        filled += done;
        decodedSinceWrap += done;
        if (result == MPG123_NEW_FORMAT || (result == MPG123_OK && done > 0)) continue;
        // The end of the file or a frame that will not decode. A pass that gave nothing at all
        // would only repeat: play silence instead of spinning here.
        if (decodedSinceWrap == 0 || mpg123_seek(decoder, 0, SEEK_SET) < 0) {
            std::memset(out + filled, 0, wanted - filled);
            break;
        }
        decodedSinceWrap = 0;
    }
    // Muted, the decoder still runs on: unmuted, the music goes on from where it would be.
    if (muted.load(std::memory_order_relaxed)) std::memset(out, 0, wanted);
    // The count runs on across the loop, never starting again from 0; silence from a decoder
    // that gave nothing counts too, so the show keeps its time.
    playedBytes.fetch_add(static_cast<uint32_t>(bytes), std::memory_order_relaxed);
}

// Opens the decoder on the file and learns its rate and channel count; 16-bit output is forced.
static bool openDecoder(int& rate, int& channels, std::string& error) {
    int code = MPG123_OK;
    decoder = mpg123_new(nullptr, &code);
    if (!decoder) {
        error = mpg123_plain_strerror(code);
        return false;
    }
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(decoder);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) {
        mpg123_format(decoder, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    long fileRate = 0;
    int encoding = 0;
    if (mpg123_replace_reader_handle(decoder, readSoundtrack, seekSoundtrack, nullptr) !=
            MPG123_OK ||
        mpg123_open_handle(decoder, &soundtrack) != MPG123_OK ||
        mpg123_getformat(decoder, &fileRate, &channels, &encoding) != MPG123_OK) {
        error = std::string("not playable MPEG audio: ") + mpg123_strerror(decoder);
        return false;
    }
    // Keep this format for the whole file, also should a later frame differ.
    mpg123_format_none(decoder);
    mpg123_format(decoder, fileRate, channels, encoding);
    rate = static_cast<int>(fileRate);
    streamFormat = {rate, channels};
    return true;
}

static bool openSoundtrack(const char* path, std::string& error) {
    soundtrack.offset = 0;
    if (!readWholeFile(path, kMaxSoundtrackBytes, soundtrack.bytes, error)) {
        // The reader's text begins with the file's name, which the caller's message gives.
        const std::string named = std::string(path) + ": ";
        if (error.compare(0, named.size(), named) == 0) error.erase(0, named.size());
        return false;
    }
    int rate = 0, channels = 0;
    if (!openDecoder(rate, channels, error)) return false;
    return setAudioSource(rate, channels, fillFromSoundtrack, error);
}

static void freeSoundtrack() {
    if (decoder) mpg123_delete(decoder);  // closes the file too
    decoder = nullptr;
    decodedSinceWrap = 0;
    std::vector<uint8_t>().swap(soundtrack.bytes);
    soundtrack.offset = 0;
    streamSeconds = 0;
}

int musicVersion() {
    return kMusicVersion;
}

void startMusic() {
    releaseMusic();  // a second start begins from nothing
    musicStream = 0;
    playedBytes.store(0);
    muted.store(false);
    wallClockRunning = false;
    positionByClock = true;
    paused = false;
    if (musicVersion() != 1) return;
    bool silent = false;
    std::string reason;
    const bool outputOpen = openAudioOutput(kOutputRate, silent, reason);
    if (!outputOpen || silent) {
        std::fprintf(
            stderr, "demo: no sound (%s)%s\n", reason.c_str(),
            outputOpen ? "; the music plays into silence, its time kept by the clock" : "");
    }
    if (!outputOpen) return;
    const std::string path = dataPath(kSoundtrackFile);
    std::string error;
    if (openSoundtrack(path.c_str(), error)) {
        musicStream = kStreamHandle;
        positionByClock = silent;
        // The audio thread has not started: the decoder is still ours. The scan reads the frames'
        // headers in memory and goes back to where it was.
        if (mpg123_scan(decoder) == MPG123_OK && mpg123_length(decoder) > 0) {
            streamSeconds = static_cast<double>(mpg123_length(decoder)) / streamFormat.rate;
        }
    } else {
        std::fprintf(stderr, "demo: %s: cannot play it (%s); the show goes on without music\n",
                     path.c_str(), error.c_str());
        freeSoundtrack();
    }
    startAudioOutput();
}

void startPlayback() {
    playbackStartMs = musicClockMs();
    wallClockRunning = true;
    if (musicStream != 0) playing.store(true, std::memory_order_release);
}

uint32_t queryMusicPosition(uint32_t stream) {
    if (stream != 0 && stream == musicStream && !positionByClock) {
        return heardAudioBytes(playedBytes.load(std::memory_order_relaxed));
    }
    // Nothing heard: the bytes a 44,100 Hz 16-bit stereo stream would have played by the wall
    // clock, from the moment playback started; so the end comes at the music's length at any
    // frame rate.
    if (!wallClockRunning) return 0;
    const uint32_t elapsedMs = (paused ? pausedAtMs : musicClockMs()) - playbackStartMs;
    return static_cast<uint32_t>(uint64_t{elapsedMs} * kWallClockBytesPerTenMs / 10);
}

static uint32_t wallClockMsOf(uint32_t position) {
    return static_cast<uint32_t>(uint64_t{position} * 10 / kWallClockBytesPerTenMs);
}

void seekMusic(uint32_t position) {
    const SoundFormat counted = musicSoundFormat();
    const uint32_t now = paused ? pausedAtMs : musicClockMs();
    playbackStartMs = now - wallClockMsOf(position);
    if (musicStream == 0) return;
    // The same moment in the stream's own sample frames (the clock's bytes count 44,100 Hz
    // stereo whatever the file is).
    const uint64_t moment = position / sampleFrameBytesOf(counted);
    const uint64_t streamFrame =
        moment * static_cast<uint64_t>(streamFormat.rate) / static_cast<uint64_t>(counted.rate);
    const uint32_t frameBytes = sampleFrameBytesOf(streamFormat);
    lockAudioOutput();
    // The decoder learns the file's length once, from the bytes in memory.
    if (mpg123_length(decoder) <= 0) mpg123_scan(decoder);
    const off_t length = mpg123_length(decoder);
    off_t sample = static_cast<off_t>(streamFrame);
    if (length > 0) sample %= length;
    if (mpg123_seek(decoder, sample, SEEK_SET) >= 0) {
        decodedSinceWrap = static_cast<size_t>(sample) * frameBytes;
    }
    const uint32_t played = static_cast<uint32_t>(streamFrame * frameBytes);
    playedBytes.store(played, std::memory_order_relaxed);
    dropQueuedAudio(played);
    unlockAudioOutput();
}

void pauseMusic(bool pause) {
    if (pause == paused) return;
    const uint32_t now = musicClockMs();
    if (pause) {
        pausedAtMs = now;
    } else {
        playbackStartMs += now - pausedAtMs;
    }
    paused = pause;
    pauseAudioOutput(pause);
}

double soundtrackSeconds() {
    return streamSeconds;
}

void muteMusic(bool mute) {
    muted.store(mute, std::memory_order_relaxed);
}

SoundFormat musicSoundFormat() {
    return musicStream != 0 && !positionByClock ? streamFormat : kDefaultSoundFormat;
}

void releaseMusic() {
    closeAudioOutput();  // the audio thread has ended when this returns
    playing.store(false);
    freeSoundtrack();
}
