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

uint32_t musicStream = 0;

constexpr int kOutputRate = kDefaultSoundFormat.rate;
constexpr uint32_t kStreamHandle = 1;  // there is only ever one stream
constexpr uint32_t kWallClockBytesPerTenMs = byteRateOf(kDefaultSoundFormat) / 100;

// The whole file in memory, so the audio thread never waits on the disk. Filled by startMusic
// before the output starts; from then on only the decoder reads it, on the audio thread.
struct Soundtrack {
    std::vector<uint8_t> bytes;
    size_t offset;
};

// What stands in for the position when nothing is heard: no stream, or a stream played into a
// silent output, whose pace is no clock (SDL's dummy driver paces itself with sleeps, the filling
// on top: 1 to 3 % slower than real time in the runs measured). Its times are the callers' clock
// readings, ms wrapping modulo 2^32.
struct WallClock {
    bool running;  // from startPlayback on
    uint32_t playbackStartMs;
    bool paused;
    uint32_t pausedAtMs;
};

// Everything the music keeps between calls, by the thread that touches it.
static struct Music {
    // Made on the main thread before the output starts and deleted after it closes; in between
    // only the audio thread touches them (a decoder handle is not safe to share).
    Soundtrack soundtrack;
    mpg123_handle* decoder;
    size_t decodedSinceWrap;  // bytes since the start of this pass of the file
    // Set with the decoder by startMusic; read on the main thread.
    SoundFormat streamFormat;
    double streamSeconds;  // the file's length
    // Shared by the two threads; nothing else is.
    std::atomic<bool> playing;
    std::atomic<bool> muted;
    std::atomic<uint32_t> playedBytes;  // wraps modulo 2^32 like the position it is
    // Main thread.
    bool positionByClock;  // true: the wall clock gives the position
    WallClock clock;
} music;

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
    if (!music.playing.load(std::memory_order_acquire)) {
        std::memset(out, 0, static_cast<size_t>(bytes));
        return;
    }
    size_t filled = 0;
    const size_t wanted = static_cast<size_t>(bytes);
    while (filled < wanted) {
        size_t done = 0;
        const int result = mpg123_read(music.decoder, out + filled, wanted - filled, &done);
        filled += done;
        music.decodedSinceWrap += done;
        if (result == MPG123_NEW_FORMAT || (result == MPG123_OK && done > 0)) continue;
        // The end of the file or a frame that will not decode. A pass that gave nothing at all
        // would only repeat: play silence instead of spinning here.
        if (music.decodedSinceWrap == 0 || mpg123_seek(music.decoder, 0, SEEK_SET) < 0) {
            std::memset(out + filled, 0, wanted - filled);
            break;
        }
        music.decodedSinceWrap = 0;
    }
    // Muted, the decoder still runs on: unmuted, the music goes on from where it would be.
    if (music.muted.load(std::memory_order_relaxed)) std::memset(out, 0, wanted);
    // The count runs on across the loop, never starting again from 0; silence from a decoder
    // that gave nothing counts too, so the show keeps its time.
    music.playedBytes.fetch_add(static_cast<uint32_t>(bytes), std::memory_order_relaxed);
}

// Opens the decoder on the file and learns its rate and channel count; 16-bit output is forced.
static bool openDecoder(int& rate, int& channels, std::string& error) {
    int code = MPG123_OK;
    music.decoder = mpg123_new(nullptr, &code);
    if (!music.decoder) {
        error = mpg123_plain_strerror(code);
        return false;
    }
    mpg123_param(music.decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(music.decoder);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) {
        mpg123_format(music.decoder, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    long fileRate = 0;
    int encoding = 0;
    if (mpg123_replace_reader_handle(music.decoder, readSoundtrack, seekSoundtrack, nullptr) !=
            MPG123_OK ||
        mpg123_open_handle(music.decoder, &music.soundtrack) != MPG123_OK ||
        mpg123_getformat(music.decoder, &fileRate, &channels, &encoding) != MPG123_OK) {
        error = std::string("not playable MPEG audio: ") + mpg123_strerror(music.decoder);
        return false;
    }
    // Keep this format for the whole file, also should a later frame differ.
    mpg123_format_none(music.decoder);
    mpg123_format(music.decoder, fileRate, channels, encoding);
    rate = static_cast<int>(fileRate);
    music.streamFormat = {rate, channels};
    return true;
}

static bool openSoundtrack(const char* path, std::string& error) {
    music.soundtrack.offset = 0;
    if (!readWholeFile(path, kMaxSoundtrackBytes, music.soundtrack.bytes, error)) {
        // The reader's text begins with the file's name, which the caller's message gives.
        const std::string named = std::string(path) + ": ";
        if (error.compare(0, named.size(), named) == 0) error.erase(0, named.size());
        return false;
    }
    int rate = 0, channels = 0;
    if (!openDecoder(rate, channels, error)) return false;
    // One pass of the file: its length for startMusic, and for an output that decodes a whole
    // pass ahead (the page's). The audio thread has not started: the decoder is still ours. The
    // scan reads the frames' headers in memory and goes back to where it was.
    mpg123_scan(music.decoder);
    const off_t length = mpg123_length(music.decoder);
    const uint32_t loopBytes =
        length > 0 ? static_cast<uint32_t>(length) * sampleFrameBytesOf(music.streamFormat) : 0;
    return setAudioSource(rate, channels, loopBytes, fillFromSoundtrack, error);
}

static void freeSoundtrack() {
    if (music.decoder) mpg123_delete(music.decoder);  // closes the file too
    music.decoder = nullptr;
    music.decodedSinceWrap = 0;
    std::vector<uint8_t>().swap(music.soundtrack.bytes);
    music.soundtrack.offset = 0;
    music.streamSeconds = 0;
}

int musicVersion() {
    return kMusicVersion;
}

void startMusic() {
    releaseMusic();  // a second start begins from nothing
    musicStream = 0;
    music.playedBytes.store(0);
    music.muted.store(false);
    music.clock.running = false;
    music.positionByClock = true;
    music.clock.paused = false;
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
        music.positionByClock = silent;
        if (mpg123_length(music.decoder) > 0) {
            music.streamSeconds =
                static_cast<double>(mpg123_length(music.decoder)) / music.streamFormat.rate;
        }
    } else {
        std::fprintf(stderr, "demo: %s: cannot play it (%s); the show goes on without music\n",
                     path.c_str(), error.c_str());
        freeSoundtrack();
    }
    startAudioOutput();
}

void startPlayback(uint32_t nowMs) {
    music.clock.playbackStartMs = nowMs;
    music.clock.running = true;
    if (musicStream != 0) music.playing.store(true, std::memory_order_release);
}

uint32_t queryMusicPosition(uint32_t stream, uint32_t nowMs) {
    if (stream != 0 && stream == musicStream && !music.positionByClock) {
        return heardAudioBytes(music.playedBytes.load(std::memory_order_relaxed));
    }
    // Nothing heard: the bytes a 44,100 Hz 16-bit stereo stream would have played by the wall
    // clock, from the moment playback started; so the end comes at the music's length at any
    // frame rate.
    if (!music.clock.running) return 0;
    const uint32_t elapsedMs =
        (music.clock.paused ? music.clock.pausedAtMs : nowMs) - music.clock.playbackStartMs;
    return static_cast<uint32_t>(uint64_t{elapsedMs} * kWallClockBytesPerTenMs / 10);
}

static uint32_t wallClockMsOf(uint32_t position) {
    return static_cast<uint32_t>(uint64_t{position} * 10 / kWallClockBytesPerTenMs);
}

void seekMusic(uint32_t position, uint32_t nowMs) {
    const SoundFormat counted = musicSoundFormat();
    const uint32_t now = music.clock.paused ? music.clock.pausedAtMs : nowMs;
    music.clock.playbackStartMs = now - wallClockMsOf(position);
    if (musicStream == 0) return;
    // The same moment in the stream's own sample frames (the clock's bytes count 44,100 Hz
    // stereo whatever the file is).
    const uint64_t moment = position / sampleFrameBytesOf(counted);
    const uint64_t streamFrame = moment * static_cast<uint64_t>(music.streamFormat.rate) /
                                 static_cast<uint64_t>(counted.rate);
    const uint32_t frameBytes = sampleFrameBytesOf(music.streamFormat);
    lockAudioOutput();
    // The decoder learns the file's length once, from the bytes in memory.
    if (mpg123_length(music.decoder) <= 0) mpg123_scan(music.decoder);
    const off_t length = mpg123_length(music.decoder);
    off_t sample = static_cast<off_t>(streamFrame);
    if (length > 0) sample %= length;
    if (mpg123_seek(music.decoder, sample, SEEK_SET) >= 0) {
        music.decodedSinceWrap = static_cast<size_t>(sample) * frameBytes;
    }
    const uint32_t played = static_cast<uint32_t>(streamFrame * frameBytes);
    music.playedBytes.store(played, std::memory_order_relaxed);
    dropQueuedAudio(played);
    unlockAudioOutput();
}

void pauseMusic(bool pause, uint32_t nowMs) {
    if (pause == music.clock.paused) return;
    if (pause) {
        music.clock.pausedAtMs = nowMs;
    } else {
        music.clock.playbackStartMs += nowMs - music.clock.pausedAtMs;
    }
    music.clock.paused = pause;
    pauseAudioOutput(pause);
}

double soundtrackSeconds() {
    return music.streamSeconds;
}

void muteMusic(bool mute) {
    music.muted.store(mute, std::memory_order_relaxed);
    muteAudioOutput(mute);
}

SoundFormat musicSoundFormat() {
    return musicStream != 0 && !music.positionByClock ? music.streamFormat : kDefaultSoundFormat;
}

void releaseMusic() {
    closeAudioOutput();  // the audio thread has ended when this returns
    music.playing.store(false);
    freeSoundtrack();
}
