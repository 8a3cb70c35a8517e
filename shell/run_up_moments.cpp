#include "shell/run_up_moments.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "assets/data_dir.h"
#include "assets/file_read.h"
#include "assets/textures.h"
#include "render/frame_state.h"
#include "shell/command_line.h"
#include "shell/show_time.h"

// The moments as the file holds them, one ShowState's bytes each: a record copied by assignment
// need not carry its padding, and the file's bytes are the same on every build of a commit. The
// bound picture is held by its slot plus one (0: none), since GL names its textures as it likes.
static struct Moments {
    SoundFormat sound;
    // [n]: after frame (n + 1) * kMomentFrames; empty where none was kept.
    std::vector<std::vector<uint8_t>> states;
    bool fromFile;  // states holds the kit file's
    bool checked;   // and a run-up has reached one of them as the file has it
} moments;

// The same moment but for the matrices, which GL computes, each implementation to its own last
// bits (no frame draws with the inherited ones: every scene loads its camera first).
static bool sameMoment(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    ShowState first, second;
    std::memcpy(static_cast<void*>(&first), a.data(), sizeof first);
    std::memcpy(static_cast<void*>(&second), b.data(), sizeof second);
    for (ShowState* state : {&first, &second}) {
        std::memset(state->gl.modelview, 0, sizeof state->gl.modelview);
        std::memset(state->gl.projection, 0, sizeof state->gl.projection);
    }
    return std::memcmp(&first, &second, sizeof first) == 0;
}

// GL's name for the slot's picture and back; false for a name the table does not hold.
static bool slotOfTexture(uint32_t name, uint32_t& held) {
    held = 0;
    if (name == 0) return true;
    for (int slot = 0; slot < kTextureSlotCount; ++slot) {
        if (textureIds[slot] == name) {
            held = static_cast<uint32_t>(slot) + 1;
            return true;
        }
    }
    return false;
}

static uint32_t textureOfSlot(uint32_t held) {
    return held == 0 ? 0 : textureIds[held - 1];
}

bool keepMoment(int frame, SoundFormat sound, const ShowState& state) {
    uint32_t boundSlot = 0;
    if (frame < kMomentFrames || frame % kMomentFrames != 0) return true;
    if (!slotOfTexture(state.gl.boundTexture, boundSlot)) return true;
    if (moments.sound.rate != sound.rate || moments.sound.channels != sound.channels) {
        forgetMoments();
        moments.sound = sound;
    }
    const size_t index = static_cast<size_t>(frame / kMomentFrames - 1);
    if (moments.states.size() <= index) moments.states.resize(index + 1);
    std::vector<uint8_t> bytes(sizeof(ShowState), 0);
    // Field by field into zeroed bytes, so that the padding is zero too.
    ShowState* kept = reinterpret_cast<ShowState*>(bytes.data());
    kept->sceneId = state.sceneId;
    kept->fadeLevel = state.fadeLevel;
    kept->spinAngle = state.spinAngle;
    kept->frameStep = state.frameStep;
    kept->overlay = state.overlay;
    kept->tower = state.tower;
    kept->objects = state.objects;
    kept->blast = state.blast;
    kept->showFinished = state.showFinished;
    kept->gl.blend = state.gl.blend;
    kept->gl.depthTest = state.gl.depthTest;
    kept->gl.texture2D = state.gl.texture2D;
    kept->gl.blendSource = state.gl.blendSource;
    kept->gl.blendDestination = state.gl.blendDestination;
    kept->gl.boundTexture = boundSlot;
    std::memcpy(kept->gl.colour, state.gl.colour, sizeof kept->gl.colour);
    std::memcpy(kept->gl.normal, state.gl.normal, sizeof kept->gl.normal);
    std::memcpy(kept->gl.texCoord, state.gl.texCoord, sizeof kept->gl.texCoord);
    std::memcpy(kept->gl.clearColour, state.gl.clearColour, sizeof kept->gl.clearColour);
    kept->gl.matrixMode = state.gl.matrixMode;
    std::memcpy(kept->gl.modelview, state.gl.modelview, sizeof kept->gl.modelview);
    std::memcpy(kept->gl.projection, state.gl.projection, sizeof kept->gl.projection);
    std::vector<uint8_t>& held = moments.states[index];
    bool fits = true;
    if (moments.fromFile && !held.empty()) fits = sameMoment(held, bytes);
    if (fits && moments.fromFile && !held.empty()) moments.checked = true;
    if (!fits) {
        // Made by another program (an older build of this version, say) or for another kit.
        std::fprintf(stderr,
                     "%s: its moment at %s is not the one this show reaches; every move runs up "
                     "from the start instead\n",
                     dataPath(kMomentsFile).c_str(),
                     formatShowTime(static_cast<double>(frame) / kRunUpFps).c_str());
        // The run-up that reached it started from one of the file's moments too.
        forgetMoments();
        return false;
    }
    moments.states[index] = std::move(bytes);
    return true;
}

bool fileMomentsUnchecked() {
    return moments.fromFile && !moments.checked;
}

int momentAtOrBefore(int frame, SoundFormat sound, ShowState& state) {
    if (moments.sound.rate != sound.rate || moments.sound.channels != sound.channels) return 0;
    for (int index = frame / kMomentFrames - 1; index >= 0; --index) {
        if (static_cast<size_t>(index) >= moments.states.size()) continue;
        const std::vector<uint8_t>& bytes = moments.states[static_cast<size_t>(index)];
        if (bytes.empty()) continue;
        std::memcpy(static_cast<void*>(&state), bytes.data(), sizeof state);
        state.gl.boundTexture = textureOfSlot(state.gl.boundTexture);
        return (index + 1) * kMomentFrames;
    }
    return 0;
}

int momentsKept() {
    int kept = 0;
    for (const std::vector<uint8_t>& bytes : moments.states) kept += bytes.empty() ? 0 : 1;
    return kept;
}

void forgetMoments() {
    moments.states.clear();
    moments.fromFile = false;
    moments.checked = false;
}

constexpr int64_t kMaxMomentsFileBytes = int64_t{1} << 20;  // the show's are about 40 kB
constexpr char kMagic[] = "demo run-up moments\n";
constexpr uint32_t kFormatVersion = 1;

// What a file must have been made for, as text: a file of another kind says how it differs.
static std::string madeFor(SoundFormat sound) {
    // The state record's layout: its size and where each part lies.
    const size_t layout[] = {sizeof(ShowState),
                             sizeof(GlShowState),
                             offsetof(ShowState, fadeLevel),
                             offsetof(ShowState, overlay),
                             offsetof(ShowState, tower),
                             offsetof(ShowState, objects),
                             offsetof(ShowState, blast),
                             offsetof(ShowState, showFinished),
                             offsetof(ShowState, gl),
                             offsetof(GlShowState, blendSource),
                             offsetof(GlShowState, colour),
                             offsetof(GlShowState, clearColour),
                             offsetof(GlShowState, modelview),
                             offsetof(GlShowState, projection)};
    std::string text = "program " + std::string(kDemoVersion) + "\nstate";
    for (size_t value : layout) text += " " + std::to_string(value);
    text += "\nclock " + std::to_string(kRunUpFps) + " fps, a moment every " +
            std::to_string(kMomentFrames) + " frames\nsoundtrack " + std::to_string(sound.rate) +
            " Hz, " + std::to_string(sound.channels) + " channels\n";
    return text;
}

// FNV-1a, 64 bits: it catches a file cut short or changed, not one made to pass.
static uint64_t checksumOf(const uint8_t* bytes, size_t size) {
    uint64_t hash = 14695981039346656037u;
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211u;
    return hash;
}

static void putWord(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

static uint64_t getWord(const uint8_t* in, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= static_cast<uint64_t>(in[i]) << (8 * i);
    return value;
}

std::vector<uint8_t> encodeMoments(SoundFormat sound) {
    std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic - 1);
    putWord(out, kFormatVersion, 4);
    const std::string made = madeFor(sound);
    putWord(out, made.size(), 4);
    out.insert(out.end(), made.begin(), made.end());
    size_t count = 0;
    const bool fits = moments.sound.rate == sound.rate && moments.sound.channels == sound.channels;
    while (fits && count < moments.states.size() && !moments.states[count].empty()) ++count;
    putWord(out, count, 4);
    for (size_t n = 0; n < count; ++n) {
        out.insert(out.end(), moments.states[n].begin(), moments.states[n].end());
    }
    putWord(out, checksumOf(out.data(), out.size()), 8);
    return out;
}

// The first line of text that differs from the one wanted, both quoted.
static std::string firstDifference(const std::string& got, const std::string& wanted) {
    size_t start = 0;
    for (;;) {
        const size_t gotEnd = got.find('\n', start), wantedEnd = wanted.find('\n', start);
        const std::string gotLine = got.substr(start, gotEnd - start);
        const std::string wantedLine = wanted.substr(start, wantedEnd - start);
        if (gotLine != wantedLine || gotEnd == std::string::npos) {
            return "made for \"" + gotLine + "\", not \"" + wantedLine + "\"";
        }
        start = gotEnd + 1;
    }
}

bool decodeMoments(const std::vector<uint8_t>& bytes, SoundFormat sound, std::string& why) {
    forgetMoments();
    const size_t magicSize = sizeof kMagic - 1;
    if (bytes.size() < magicSize + 8 + 8 || std::memcmp(bytes.data(), kMagic, magicSize) != 0) {
        why = "not a moments file";
        return false;
    }
    const size_t end = bytes.size() - 8;
    if (getWord(bytes.data() + end, 8) != checksumOf(bytes.data(), end)) {
        why = "its checksum does not match: cut short or changed";
        return false;
    }
    size_t at = magicSize;
    const uint64_t version = getWord(&bytes[at], 4);
    if (version != kFormatVersion) {
        why = "a moments file of format " + std::to_string(version) + ", not " +
              std::to_string(kFormatVersion);
        return false;
    }
    const uint64_t madeSize = getWord(&bytes[at + 4], 4);
    at += 8;
    if (madeSize > end - at || end - at - madeSize < 4) {
        why = "cut short";
        return false;
    }
    const std::string made(reinterpret_cast<const char*>(&bytes[at]), madeSize);
    const std::string wanted = madeFor(sound);
    if (made != wanted) {
        why = firstDifference(made, wanted);
        return false;
    }
    at += madeSize;
    const uint64_t count = getWord(&bytes[at], 4);
    at += 4;
    if (count * sizeof(ShowState) != end - at) {
        why = "its moments do not fill it";
        return false;
    }
    std::vector<std::vector<uint8_t>> states(count);
    for (uint64_t n = 0; n < count; ++n, at += sizeof(ShowState)) {
        ShowState state;
        std::memcpy(static_cast<void*>(&state), &bytes[at], sizeof state);
        // What the layers index by; the checksum passed, so only a wrong maker gets here.
        if (state.sceneId < 1 || state.sceneId > kSceneCount ||
            state.objects.faceTexture < kSlotFirstFace ||
            state.objects.faceTexture > kSlotLastFace ||
            state.gl.boundTexture > static_cast<uint32_t>(kTextureSlotCount)) {
            why = "moment " + std::to_string(n + 1) + " holds no state of the show";
            return false;
        }
        states[n].assign(&bytes[at], &bytes[at] + sizeof(ShowState));
    }
    moments.sound = sound;
    moments.states = std::move(states);
    moments.fromFile = true;
    return true;
}

bool kitMomentsWanted = true;

void lookForKitMoments(SoundFormat sound) {
    static bool looked;
    if (looked || !kitMomentsWanted) return;
    looked = true;
    const std::string path = dataPath(kMomentsFile);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file && errno == ENOENT) return;
    if (file) std::fclose(file);
    std::vector<uint8_t> bytes;
    std::string why;
    if (!readWholeFile(path.c_str(), kMaxMomentsFileBytes, bytes, why) ||
        !decodeMoments(bytes, sound, why)) {
        std::fprintf(stderr, "%s: %s; every move runs up from the start instead\n", path.c_str(),
                     why.c_str());
    }
}
