// The music stream on the real output: SDL's disk driver records what the device was handed, and
// an independent libmpg123 decode of the same file says what that must be.
#include <gtest/gtest.h>
#include <mpg123.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "file_bytes.h"
#include "mp3_fixture.h"
#include "music/music.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "scratch_dir.h"
#include "shell/timeline.h"

namespace fs = std::filesystem;

constexpr uint32_t kDeviceBufferBytes = 1024 * 4;  // one callback of the 16-bit stereo device
constexpr double kWallClockBytesPerMs = 176.4;

// The file's 16-bit PCM at its own rate and channel count, decoded from start to end.
static std::vector<uint8_t> decodeMp3(const fs::path& path) {
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    mpg123_format_none(handle);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) {
        mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    std::vector<uint8_t> pcm;
    EXPECT_EQ(mpg123_open(handle, path.c_str()), MPG123_OK);
    uint8_t block[16384];
    for (;;) {
        size_t done = 0;
        const int result = mpg123_read(handle, block, sizeof block, &done);
        pcm.insert(pcm.end(), block, block + done);
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) break;
    }
    mpg123_delete(handle);
    return pcm;
}

static size_t leadingZeroBytes(const std::vector<uint8_t>& bytes) {
    size_t i = 0;
    while (i < bytes.size() && bytes[i] == 0) ++i;
    return i;
}

static int countOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Each test plays in its own directory with its own data/untitled.mp3 and its own disk output.
class MusicTest : public testing::Test {
protected:
    void SetUp() override {
        dir = scratch.path;
        fs::create_directory(dir / "data");
        output = dir / "output.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "1", 1);  // a millisecond a buffer: about 20 times real time
    }
    void TearDown() override { releaseMusic(); }

    fs::path soundtrack() const { return dir / "data" / "untitled.mp3"; }
    void writeSoundtrack(const std::vector<uint8_t>& bytes) const {
        std::ofstream(soundtrack(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    }
    // The soundtrack's path is relative to the working directory.
    void startInDir() const {
        const fs::path previous = fs::current_path();
        fs::current_path(dir);
        startMusic();
        fs::current_path(previous);
    }
    // Waits on the audio thread; the deadline only keeps a broken build from hanging.
    static uint32_t waitForPosition(uint32_t bytes) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        uint32_t position = queryMusicPosition(musicStream, clockMs());
        while (position < bytes && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            position = queryMusicPosition(musicStream, clockMs());
        }
        return position;
    }

    ScratchDir scratch;
    fs::path dir, output;
};

TEST_F(MusicTest, PlaysTheSoundtrackInOrderLoopedWithoutAGapAndCountsWhatItPlayed) {
    writeSoundtrack(encodeMp3(44100, 2, 0.3));
    const std::vector<uint8_t> decoded = decodeMp3(soundtrack());
    ASSERT_GT(decoded.size(), 40000u);

    startInDir();
    ASSERT_NE(musicStream, 0u);
    EXPECT_STREQ(audioDriverName(), "disk");
    startPlayback(clockMs());
    waitForPosition(static_cast<uint32_t>(3 * decoded.size() + decoded.size() / 2));
    releaseMusic();
    releaseMusic();
    const uint32_t position = queryMusicPosition(musicStream, clockMs());

    // The output ran silent from the start of the music until playback began.
    const std::vector<uint8_t> played = readBytes(output);
    const size_t firstSound = leadingZeroBytes(played);
    ASSERT_LT(firstSound, played.size());
    const size_t musicStart = firstSound - leadingZeroBytes(decoded);
    ASSERT_EQ(musicStart % 4, 0u);
    const size_t musicBytes = played.size() - musicStart;

    // The count runs on across the loop and never starts again from 0.
    EXPECT_GT(position, 3 * decoded.size());
    EXPECT_LE(musicBytes, position);
    EXPECT_LE(position - musicBytes, kDeviceBufferBytes);
    size_t mismatches = 0, firstMismatch = 0;
    for (size_t i = 0; i < musicBytes; ++i) {
        if (played[musicStart + i] != decoded[i % decoded.size()] && mismatches++ == 0) {
            firstMismatch = i;
        }
    }
    EXPECT_EQ(mismatches, 0u) << "first at byte " << firstMismatch << " of the music, pass "
                              << firstMismatch / decoded.size();
}

TEST_F(MusicTest, CountsTheFilesOwnBytesWhenTheDeviceFormatDiffers) {
    writeSoundtrack(encodeMp3(22050, 1, 0.4));
    const size_t decodedBytes = decodeMp3(soundtrack()).size();

    startInDir();
    ASSERT_NE(musicStream, 0u);
    startPlayback(clockMs());
    waitForPosition(static_cast<uint32_t>(2 * decodedBytes));
    releaseMusic();
    const uint32_t position = queryMusicPosition(musicStream, clockMs());

    // 22,050 Hz mono on a 44,100 Hz stereo device: four device bytes for each byte of the file.
    const std::vector<uint8_t> played = readBytes(output);
    const double deviceBytes = static_cast<double>(played.size() - leadingZeroBytes(played));
    EXPECT_EQ(position % 2, 0u);
    EXPECT_NEAR(position, deviceBytes / 4, 2.0 * kDeviceBufferBytes / 4)
        << "device took " << deviceBytes << " bytes";
}

// The position for handle 0 is the wall clock since playback started, 176,400 bytes a second.
static void expectWallClockPosition() {
    const uint32_t before = clockMs();
    startPlayback(clockMs());
    const uint32_t after = clockMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const uint32_t queryBefore = clockMs();
    const uint32_t position = queryMusicPosition(musicStream, clockMs());
    const uint32_t queryAfter = clockMs();
    EXPECT_GE(position, static_cast<uint32_t>((queryBefore - after) * kWallClockBytesPerMs));
    EXPECT_LE(position, static_cast<uint32_t>((queryAfter - before) * kWallClockBytesPerMs) + 1);
}

TEST_F(MusicTest, ASoundtrackThatCannotBePlayedLeavesNoStreamAndTheWallClock) {
    std::mt19937 random(7);
    std::vector<uint8_t> noise(65536);
    for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());
    const struct {
        const char* name;
        bool present;
        std::vector<uint8_t> content;
        const char* reason;
    } cases[] = {
        {"missing", false, {}, "No such file or directory"},
        {"random bytes", true, noise, ""},
        {"empty", true, {}, ""},
        {"cut after the header", true, {0xFF, 0xFB, 0x90, 0x64, 0x00}, ""},
    };
    for (const auto& c : cases) {
        fs::remove(soundtrack());
        if (c.present) writeSoundtrack(c.content);
        testing::internal::CaptureStderr();
        startInDir();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(musicStream, 0u) << c.name;
        EXPECT_EQ(countOf(said, "demo: "), 1) << c.name << ": " << said;
        EXPECT_EQ(countOf(said, "demo: data/untitled.mp3: cannot play it ("), 1)
            << c.name << ": " << said;
        EXPECT_EQ(countOf(said, "it ()"), 0) << c.name << " gives no reason: " << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << c.name << ": " << said;
        expectWallClockPosition();
        releaseMusic();
    }
}

static uint32_t fakeNowMs;

// With no sound to hear the position is the clock's since playback began, 176.4 bytes a ms,
// whatever the silent output takes and however often it is asked: the end row is passed at
// 138,889 ms, the music's length, at any frame rate. The clock here is the test's, stepped by
// hand across its wrap, while the silent output runs on real time beside it.
TEST_F(MusicTest, WithoutSoundThePositionIsTheClocksSincePlaybackBegan) {
    writeSoundtrack(encodeMp3(44100, 2, 1.0));
    const struct {
        const char* name;
        const char* driver;
        const char* pulseServer;
    } cases[] = {
        {"the dummy driver asked for", "dummy", nullptr},
        {"a driver that does not exist", "no-such-driver", nullptr},
        {"PulseAudio at a dead address", "pulseaudio", "unix:/nonexistent/pulse/native"},
    };
    const struct {
        uint32_t sinceStartMs;
        uint32_t position;
    } points[] = {{0, 0},         {1, 176},           {10, 1764},        {1000, 176400},
                  {5000, 882000}, {138888, 24499843}, {138889, 24500019}};
    const uint32_t startMs = 0xFFFFFFFFu - 60000;  // the clock wraps a minute into the show
    for (const auto& c : cases) {
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        if (c.pulseServer) setenv("PULSE_SERVER", c.pulseServer, 1);
        testing::internal::CaptureStderr();
        startInDir();
        const std::string said = testing::internal::GetCapturedStderr();
        unsetenv("PULSE_SERVER");
        EXPECT_EQ(countOf(said, "demo: no sound ("), 1) << c.name << ": " << said;
        EXPECT_EQ(countOf(said, "demo: "), 1) << c.name << ": " << said;
        ASSERT_NE(musicStream, 0u) << c.name << ": the music still plays, into silence";
        EXPECT_STREQ(audioDriverName(), "dummy") << c.name;

        fakeNowMs = startMs;
        startPlayback(fakeNowMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the output takes bytes
        for (const auto& point : points) {
            fakeNowMs = startMs + point.sinceStartMs;
            EXPECT_EQ(queryMusicPosition(musicStream, fakeNowMs), point.position)
                << c.name << ", " << point.sinceStartMs << " ms after playback began";
        }
        for (const uint32_t frameMs : {1u, 16u, 41u, 100u}) {
            uint32_t sinceStart = 0;  // at the first frame whose position passes the end
            for (fakeNowMs = startMs;
                 queryMusicPosition(musicStream, fakeNowMs) <= showEndPosition &&
                 sinceStart < 200000;
                 fakeNowMs = startMs + sinceStart) {
                sinceStart += frameMs;
            }
            EXPECT_GE(sinceStart, 138889u) << c.name << ", frames of " << frameMs << " ms";
            EXPECT_LT(sinceStart, 138889u + frameMs)
                << c.name << ", frames of " << frameMs << " ms";
        }
        releaseMusic();
    }
}

TEST_F(MusicTest, ReleaseIsSafeBeforeAnyStartAndTwiceAfterOneAndAStartAfterItPlays) {
    releaseMusic();
    releaseMusic();
    writeSoundtrack(encodeMp3(44100, 2, 0.2));
    for (int round = 0; round < 2; ++round) {
        startInDir();
        ASSERT_NE(musicStream, 0u) << "round " << round;
        startPlayback(clockMs());
        EXPECT_GE(waitForPosition(2 * kDeviceBufferBytes), 2 * kDeviceBufferBytes)
            << "round " << round;
        releaseMusic();
        releaseMusic();
        EXPECT_STREQ(audioDriverName(), "");
    }
}

// A move of the music while it is paused: the position stands still while paused, then counts on
// from the new place, and the device is handed the file's own PCM from exactly that byte, so a
// scene cut at a threshold byte meets the sound the timeline was made for. Targets in the first
// pass of the file and past its end (the loop's later passes).
TEST_F(MusicTest, AMoveWhilePausedPlaysTheFileFromThatByteAndCountsOnFromIt) {
    writeSoundtrack(encodeMp3(44100, 2, 0.5));
    const std::vector<uint8_t> decoded = decodeMp3(soundtrack());
    ASSERT_GT(decoded.size(), 80000u);
    const struct {
        const char* what;
        uint32_t target;
    } cases[] = {
        {"ahead in the first pass", static_cast<uint32_t>(decoded.size() / 2 + 4 * 1001)},
        {"back to the start", 0},
        {"in the third pass of the loop", static_cast<uint32_t>(2 * decoded.size() + 4 * 4567)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(output);
        startInDir();
        ASSERT_NE(musicStream, 0u);
        startPlayback(clockMs());
        waitForPosition(static_cast<uint32_t>(decoded.size() / 4));
        pauseMusic(true, clockMs());
        const uint32_t before = queryMusicPosition(musicStream, clockMs());
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_EQ(queryMusicPosition(musicStream, clockMs()), before)
            << "the position ran on while paused";
        seekMusic(c.target, clockMs());
        EXPECT_EQ(queryMusicPosition(musicStream, clockMs()), c.target);
        pauseMusic(false, clockMs());
        waitForPosition(c.target + static_cast<uint32_t>(decoded.size() / 2));
        releaseMusic();
        const uint32_t position = queryMusicPosition(musicStream, clockMs());

        // Silence, the music up to the pause, silence while paused, the music from the target.
        const std::vector<uint8_t> played = readBytes(output);
        const size_t musicStart = leadingZeroBytes(played) - leadingZeroBytes(decoded);
        ASSERT_LE(musicStart + before, played.size());
        for (size_t i = 0; i < before; ++i) {
            ASSERT_EQ(played[musicStart + i], decoded[i % decoded.size()])
                << "byte " << i << " before the pause";
        }
        size_t resumed = musicStart + before;
        while (resumed < played.size() && played[resumed] == 0) ++resumed;
        size_t quietAtTarget = 0;
        while (decoded[(c.target + quietAtTarget) % decoded.size()] == 0) ++quietAtTarget;
        ASSERT_GE(resumed - quietAtTarget, musicStart + before);
        resumed -= quietAtTarget;
        const size_t after = played.size() - resumed;
        ASSERT_GT(after, decoded.size() / 4);
        size_t mismatches = 0, firstMismatch = 0;
        for (size_t i = 0; i < after; ++i) {
            if (played[resumed + i] != decoded[(c.target + i) % decoded.size()] &&
                mismatches++ == 0) {
                firstMismatch = i;
            }
        }
        EXPECT_EQ(mismatches, 0u) << "first at byte " << firstMismatch << " after the target";
        EXPECT_LE(c.target + after, position);
        EXPECT_LE(position - (c.target + after), kDeviceBufferBytes);
    }
}

// Without a stream the wall clock stands in for the position: a move sets it, a pause holds it.
TEST_F(MusicTest, WithoutAStreamTheWallClockMovesAndPauses) {
    startInDir();  // no soundtrack in data/
    ASSERT_EQ(musicStream, 0u);
    startPlayback(clockMs());
    constexpr uint32_t kTarget = 176400 * 60;
    // The clock runs on between the move and the query, by as long as this machine takes.
    const uint32_t before = clockMs();
    seekMusic(kTarget, clockMs());
    const uint32_t moved = queryMusicPosition(musicStream, clockMs());
    const uint32_t after = clockMs();
    EXPECT_GE(moved, kTarget);
    EXPECT_LE(moved, kTarget + static_cast<uint32_t>((after - before + 1) * kWallClockBytesPerMs))
        << "the move and the query took " << after - before << " ms";
    pauseMusic(true, clockMs());
    const uint32_t held = queryMusicPosition(musicStream, clockMs());
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(queryMusicPosition(musicStream, clockMs()), held);
    seekMusic(kTarget * 2, clockMs());
    EXPECT_EQ(queryMusicPosition(musicStream, clockMs()), kTarget * 2);
    pauseMusic(false, clockMs());
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    const uint32_t ran = queryMusicPosition(musicStream, clockMs());
    EXPECT_GE(ran, kTarget * 2 + static_cast<uint32_t>(100 * kWallClockBytesPerMs));
}

// Muted, the device is handed silence while the decoder and the position run on: unmuted, the
// music goes on from the byte it would have reached unmuted, so the scenes stay in step with it.
TEST_F(MusicTest, MutedTheDevicePlaysSilenceWhileThePositionAndTheMusicRunOn) {
    writeSoundtrack(encodeMp3(44100, 2, 0.5));
    const std::vector<uint8_t> decoded = decodeMp3(soundtrack());
    ASSERT_GT(decoded.size(), 80000u);
    startInDir();
    ASSERT_NE(musicStream, 0u);
    startPlayback(clockMs());
    waitForPosition(static_cast<uint32_t>(decoded.size() / 4));
    muteMusic(true);
    const uint32_t mutedAt = queryMusicPosition(musicStream, clockMs());
    const uint32_t unmuteAt = mutedAt + static_cast<uint32_t>(decoded.size());  // across the loop
    EXPECT_GE(waitForPosition(unmuteAt), unmuteAt) << "the position stood still while muted";
    muteMusic(false);
    const uint32_t unmutedAt = queryMusicPosition(musicStream, clockMs());
    waitForPosition(unmutedAt + static_cast<uint32_t>(decoded.size() / 2));
    releaseMusic();

    // The music up to the mute, silence, then the music where it would be without the mute. A
    // buffer handed on as the mute came may still sound.
    const std::vector<uint8_t> played = readBytes(output);
    const size_t musicStart = leadingZeroBytes(played) - leadingZeroBytes(decoded);
    const size_t silentFrom = mutedAt + kDeviceBufferBytes;
    const size_t soundFrom = unmutedAt + kDeviceBufferBytes;
    ASSERT_GT(played.size(), musicStart + soundFrom + decoded.size() / 4);
    size_t mismatches = 0, firstMismatch = 0;
    for (size_t i = 0; musicStart + i < played.size(); ++i) {
        const uint8_t byte = played[musicStart + i];
        bool ok = true;  // at the mute's two edges either
        if (i < mutedAt || i >= soundFrom) ok = byte == decoded[i % decoded.size()];
        if (i >= silentFrom && i < unmutedAt) ok = byte == 0;
        if (!ok && mismatches++ == 0) firstMismatch = i;
    }
    EXPECT_EQ(mismatches, 0u) << "first at byte " << firstMismatch << " of the music; muted at "
                              << mutedAt << ", unmuted at " << unmutedAt;
}

// The length that tells a soundtrack cut short, from the frames' headers: a tenth of a second
// of music is told as such, not as the whole show's length nor as nothing.
TEST_F(MusicTest, TheSoundtracksLengthIsItsOwn) {
    const struct {
        int rate, channels;
        double seconds;
    } cases[] = {{44100, 2, 0.1}, {44100, 2, 1.0}, {22050, 1, 0.6}};
    for (const auto& c : cases) {
        writeSoundtrack(encodeMp3(c.rate, c.channels, c.seconds));
        startInDir();
        ASSERT_NE(musicStream, 0u);
        // The encoder pads the first and last frames; 1,152 samples a frame.
        EXPECT_NEAR(soundtrackSeconds(), c.seconds, 2 * 1152.0 / c.rate)
            << c.rate << " Hz, " << c.channels << " channels, " << c.seconds << " s";
        releaseMusic();
        EXPECT_EQ(soundtrackSeconds(), 0.0);
    }
}
