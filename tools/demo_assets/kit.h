// tools/demo_assets/kit.h: the parts of the asset generator. Every file is a pure function of
// fixed seeds: no clock, no threads, and no libm calls on the way to a byte (the sines, roots and
// exponentials below are our own or IEEE-exact), so a run gives the same bytes on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr double kPi = 3.14159265358979323846;

// xorshift32; the seed must not be 0.
struct Random {
    uint32_t state;
};
uint32_t nextBits(Random& random);
double nextUnit(Random& random);  // 0 <= x < 1

double detSin(double x);
double detCos(double x);
double detExp(double x);
double detAtan2(double y, double x);
double detTanh(double x);
double clamp01(double x);
double smoothStep(double edge0, double edge1, double x);

// Value noise and fBm that repeat every `period` lattice cells, so textures tile.
double tileNoise(double x, double y, int period, uint32_t seed);             // 0..1
double tileFbm(double u, double v, int period, int octaves, uint32_t seed);  // u, v in 0..1

// Meshes: one file's bytes each.
std::vector<uint8_t> makeTowerFile();     // obj1.sex
std::vector<uint8_t> makeKnotFile();      // obj2.sex
std::vector<uint8_t> makeOrnamentFile();  // obj3.sex
std::vector<uint8_t> makeHeadFile();      // bla.sex

// Pictures: rows top first, tightly packed, 1 (grey) or 3 (R, G, B) bytes per pixel.
struct Picture {
    std::string name;
    int width;
    int height;
    int channels;
    std::vector<uint8_t> pixels;
};
int pictureCount();
Picture makePicture(int index);  // in the order of the texture slots
bool encodePicture(const Picture& picture, std::vector<uint8_t>& jpeg, std::string& error);
bool writeContactSheet(const char* path, const std::vector<Picture>& pictures, std::string& error);

// The soundtrack: 44,100 Hz interleaved stereo.
constexpr int kSampleRate = 44100;
std::vector<int16_t> synthesizeMusic();
bool encodeMp3(const std::vector<int16_t>& pcm, std::vector<uint8_t>& mp3, std::string& error);
