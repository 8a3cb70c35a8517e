// MP3 files made in the tests with LAME, for the music stream and the capture tool.
#pragma once

#include <gtest/gtest.h>
#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// A tone whose pitch changes every 50 ms, so a sample out of order shows, on two different
// channels. It starts at full swing, so the decoded sound does not begin with silence.
inline std::vector<uint8_t> encodeMp3(int rate, int channels, double seconds) {
    const int frames = static_cast<int>(rate * seconds);
    std::vector<short> left(static_cast<size_t>(frames)), right(left.size());
    double phase = 0.0;
    for (int i = 0; i < frames; ++i) {
        const double hz = 220.0 * (1 + (i / (rate / 20)) % 7);
        phase += 2.0 * M_PI * hz / rate;
        left[static_cast<size_t>(i)] = static_cast<short>(12000.0 * std::cos(phase));
        right[static_cast<size_t>(i)] = static_cast<short>(9000.0 * std::cos(1.5 * phase));
    }
    lame_t lame = lame_init();
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, channels);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(lame, 128);
    EXPECT_EQ(lame_init_params(lame), 0);
    std::vector<uint8_t> mp3(static_cast<size_t>(frames) * 5 / 4 + 7200);
    int size = lame_encode_buffer(lame, left.data(), right.data(), frames, mp3.data(),
                                  static_cast<int>(mp3.size()));
    EXPECT_GE(size, 0);
    size += lame_encode_flush(lame, mp3.data() + size, static_cast<int>(mp3.size()) - size);
    mp3.resize(static_cast<size_t>(size));
    // The header frame written first is a placeholder until the encoder knows its delay and
    // padding, which is what lets the decoder loop the sound without a gap.
    std::vector<uint8_t> tag(4096);
    const size_t tagSize = lame_get_lametag_frame(lame, tag.data(), tag.size());
    EXPECT_LE(tagSize, mp3.size());
    std::copy(tag.begin(), tag.begin() + static_cast<long>(tagSize), mp3.begin());
    lame_close(lame);
    return mp3;
}
