// music/sound_format.h: what the soundtrack's decoded PCM is in bytes, and a file's sound format.
// The music stream counts those bytes; the capture tool, standing in for the audio device,
// computes them. Any thread.
#pragma once

#include <cstdint>
#include <string>

struct SoundFormat {
    int rate;      // sample frames per second
    int channels;  // 16-bit samples per sample frame
};

// 44,100 Hz, 16-bit stereo: the format the timeline's thresholds were set for.
constexpr SoundFormat kDefaultSoundFormat = {44100, 2};

constexpr uint32_t byteRateOf(SoundFormat format) {
    return static_cast<uint32_t>(format.rate) * static_cast<uint32_t>(format.channels) * 2u;
}
constexpr uint32_t sampleFrameBytesOf(SoundFormat format) {
    return static_cast<uint32_t>(format.channels) * 2u;
}

// Rate and channels of the file's first MPEG frame; error names the file and says why not.
bool readSoundFormat(const char* path, SoundFormat& format, std::string& error);
