// The soundtrack: a piece in A minor at about 130 beats a minute, in sections that begin exactly
// at the byte positions where the show changes scene (bytes / 4 = sample frame).
#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "music/sound_format.h"
#include "shell/timeline.h"
#include "tools/demo_assets/kit.h"

namespace {

// Synthesizes the demo's soundtrack sample by sample and compresses it to MP3. synthesizeMusic
// allocates two stereo buffers of the full length, then playSection walks the beats of a section
// and lets the instrument functions add their notes to what is already there. Plucked notes go to
// a second buffer, which addEcho delays and folds into the main one; after that toPcm limits the
// sum to 16 bits. The buffers need their final size before a note is played, because addSample
// drops what lies outside them. encodeMp3 is a separate step that takes the finished interleaved
// PCM.
constexpr double kRate = kSampleRate;
constexpr double kLength = 143.0;  // seconds; the show ends at 138.9 s, then a short tail
// Only a target, about 0.4615 s: playSection stretches or squeezes the beat until a whole number
// of them fills the section.
constexpr double kTargetBeat = 60.0 / 130;

// One section per row of the show's timeline, from its position on; the end row's section is the
// tail after the show.
constexpr int kSectionCount = static_cast<int>(std::size(sceneTimeline));

// Powers of two, so a section can combine parts with | and playSection can test them with &.
enum Part : unsigned {
    kKick = 1,
    kSnare = 2,
    kHats = 4,
    kHats16 = 8,
    kBass = 16,
    kPad = 32,
    kArp = 64,
    kLead = 128,
    kStabs = 256,
    kRoll = 512,    // a snare roll over the last two bars
    kBuild = 1024,  // the opening: parts come in bar by bar
};

struct SectionPlan {
    unsigned parts;
    int progression;
};

// One row per section, in show order; the last row is the tail after the show's end.
constexpr SectionPlan kPlan[kSectionCount] = {
    {kBuild | kKick | kHats | kBass | kPad | kArp, 0},
    {kKick | kSnare | kHats | kBass | kPad, 0},
    {kHats | kPad | kArp, 2},
    {kKick | kSnare | kBass | kStabs, 0},
    {kKick | kSnare | kHats16 | kBass | kPad | kArp, 0},
    {kKick | kSnare | kHats | kBass | kPad, 0},
    {kHats | kBass | kPad | kArp, 2},
    {kKick | kSnare | kHats16 | kBass | kPad | kArp, 0},
    {kKick | kSnare | kHats | kBass | kStabs, 1},
    {kKick | kSnare | kHats16 | kBass | kPad | kLead, 1},
    {kHats | kPad | kArp, 2},
    {kKick | kSnare | kHats | kBass | kPad | kArp | kLead, 0},
    {kKick | kSnare | kHats16 | kBass | kPad | kArp | kLead | kRoll, 0},
    {kPad, 0},
};

// The tones rise from low to high and playSection counts on it: the arpeggio climbs by index, the
// stabs take the first three and the lead picks from indices 1 to 3.
struct Chord {
    int root;      // MIDI note of the bass
    int tones[4];  // MIDI notes of the pad
};

// The pad tones stay between 53 and 67 in these chords, so a chord change moves the voices only a
// little: from kAm to kC just 57 drops to 55.
constexpr Chord kAm = {45, {57, 60, 64, 67}};
constexpr Chord kF = {41, {53, 57, 60, 64}};
constexpr Chord kC = {48, {55, 60, 64, 67}};
constexpr Chord kG = {43, {55, 59, 62, 67}};
constexpr Chord kEm = {40, {55, 59, 64, 67}};
constexpr Chord kProgressions[3][4] = {
    {kAm, kF, kC, kG},
    {kF, kG, kEm, kAm},
    {kAm, kEm, kF, kG},
};

// The generator's state runs on from hit to hit, so the order in which noise hits are played
// decides their samples. Adding or moving one changes the noise of those after it.
struct Mix {
    std::vector<float> left, right;
    Random noise{0x9E3779B9u};
};

// Equal temperament around note 69 at 440 Hz; the long constant is ln 2. Note 57 gives exp(-ln 2),
// one half, so 220 Hz.
double midiFrequency(int note) {
    return 440.0 * detExp((note - 69) / 12.0 * 0.69314718055994531);
}
size_t sampleAt(double seconds) {
    return static_cast<size_t>(std::floor(seconds * kRate + 0.5));
}
double noiseSample(Mix& mix) {
    return nextUnit(mix.noise) * 2 - 1;
}
// Per-sample factor of a decay of `rate` nepers a second.
double decayFactor(double rate) {
    // Multiplying by this once per sample leaves e^-rate after a second. A rate of 7.5 over the
    // kick's 0.45 s leaves e^-3.375, about 3%.
    return detExp(-rate / kRate);
}
double lowpassCoefficient(double hertz) {
    // The weight a in low += a * (x - low), a one-pole low-pass; a higher cutoff brings it nearer
    // to 1.
    return 1 - detExp(-2 * kPi * hertz / kRate);
}

void addSample(Mix& mix, size_t i, double left, double right) {
    // Lets notes ring past the end of the piece without a length check in the instruments. Testing
    // the left side is enough because synthesizeMusic gives both sides the same length.
    if (i >= mix.left.size()) return;
    mix.left[i] += static_cast<float>(left);
    mix.right[i] += static_cast<float>(right);
}

// A rising saw from -1 to 1 whose jump is rounded off over one sample on either side, since a bare
// jump would alias audibly. The phase runs from 0 to 1 and step is its advance per sample. At
// phase 0 the correction lifts -1 to 0, and at phase = step it has shrunk to nothing and meets the
// plain line.
double sawWithBlep(double phase, double step) {
    double y = 2 * phase - 1;
    if (phase < step) {
        const double x = phase / step;
        y -= x + x - x * x - 1;
    } else if (phase > 1 - step) {
        const double x = (phase - 1) / step;
        y -= x * x + x + x + 1;
    }
    return y;
}

void playKick(Mix& mix, double at, double level) {
    const size_t first = sampleAt(at);
    const size_t count = sampleAt(0.45);
    double phase = 0, sweep = 1, body = 1;
    const double sweepDecay = decayFactor(32), bodyDecay = decayFactor(7.5);
    for (size_t i = 0; i < count; ++i) {
        // Falls from 159 Hz towards 44 Hz; after 0.1 s sweep is e^-3.2, about 0.04, which gives
        // roughly 49 Hz. Adding up the phase keeps the wave continuous while the pitch moves.
        const double hertz = 44 + 115 * sweep;
        phase += hertz / kRate;
        const double click = i < 40 ? (40 - i) / 40.0 * 0.3 : 0;
        const double s = (detSin(2 * kPi * phase) * body + click) * level;
        addSample(mix, first + i, s, s);
        sweep *= sweepDecay;
        body *= bodyDecay;
    }
}

// Subtracting the low-passed noise from the noise leaves what lies above the cutoff. The two sides
// draw their own noise, which makes the hit wide, while the optional tone is common to both. A
// tone of 0 leaves the sine out.
void playNoiseHit(Mix& mix, double at, double seconds, double decay, double level, double cutoff,
                  double tone, double pan) {
    const size_t first = sampleAt(at);
    const size_t count = sampleAt(seconds);
    const double a = lowpassCoefficient(cutoff);
    double lowL = 0, lowR = 0, envelope = 1, phase = 0;
    const double factor = decayFactor(decay);
    for (size_t i = 0; i < count; ++i) {
        const double nl = noiseSample(mix), nr = noiseSample(mix);
        lowL += a * (nl - lowL);
        lowR += a * (nr - lowR);
        phase += tone / kRate;
        const double body = tone > 0 ? 0.6 * detSin(2 * kPi * phase) * envelope : 0;
        // A ramp to zero over the last 200 samples prevents a click at the cut. Written as i + 200
        // > count because count - 200 would wrap around for a very short hit.
        const double fade = i + 200 > count ? (count - i) / 200.0 : 1;
        const double l = ((nl - lowL) * envelope + body) * level * (1 - pan) * fade;
        const double r = ((nr - lowR) * envelope + body) * level * (1 + pan) * fade;
        addSample(mix, first + i, l, r);
        envelope *= factor;
    }
}

void playSnare(Mix& mix, double at, double level) {
    playNoiseHit(mix, at, 0.25, 17, level, 900, 185, -0.1);
}
void playHat(Mix& mix, double at, double level, bool open) {
    // The length goes with the decay: 0.35 s at 11 and 0.06 s at 70 both fall to about 2% before
    // the hit ends.
    playNoiseHit(mix, at, open ? 0.35 : 0.06, open ? 11 : 70, level, 6500, 0, 0.3);
}
void playCrash(Mix& mix, double at) {
    playNoiseHit(mix, at, 2.6, 1.9, 0.32, 4000, 0, 0);
}

// A saw and a square an octave down through a resonant low-pass that closes after the attack.
void playBass(Mix& mix, double at, double seconds, int note, double level) {
    const size_t first = sampleAt(at);
    const size_t held = sampleAt(seconds);
    const size_t count = held + sampleAt(0.03);
    const double step = midiFrequency(note) / kRate;
    double phase = 0, sub = 0, low = 0, band = 0, sweep = 1;
    const double sweepDecay = decayFactor(9);
    for (size_t i = 0; i < count; ++i) {
        phase += step;
        if (phase >= 1) phase -= 1;
        sub += step / 2;
        if (sub >= 1) sub -= 1;
        const double x = 0.6 * sawWithBlep(phase, step) + 0.5 * (sub < 0.5 ? 1 : -1);
        const double f = 2 * kPi * (180 + 1500 * sweep) / kRate;
        // A state-variable filter: low must be updated first, as band uses the new value. The 0.35
        // is the damping, and a smaller one would ring more at the cutoff, which slides from 1680
        // Hz down towards 180 Hz.
        low += f * band;
        band += f * (x - low - 0.35 * band);
        const double attack = i < 120 ? i / 120.0 : 1;
        // The i < held test comes first because i - held is unsigned and would wrap during the
        // held part.
        const double release = i < held ? 1 : 1 - double(i - held) / (count - held);
        const double s = low * attack * release * level;
        addSample(mix, first + i, s, s);
        sweep *= sweepDecay;
    }
}

// Three detuned saws per tone, spread left and right, with a slow attack and a long release.
void playPad(Mix& mix, double at, double seconds, const int* tones, int toneCount, double level,
             double release) {
    const size_t first = sampleAt(at);
    const size_t held = sampleAt(seconds);
    const size_t count = held + sampleAt(release);
    // A short stab reaches full level halfway through its held time instead of after 0.35 s. The +
    // 1 keeps the divisor above zero when held is 0.
    const double attackSamples = std::fmin(0.35 * kRate, held * 0.5 + 1);
    // Scaled by the release time so that the tail ends at e^-5, under 1%, however long the release
    // is.
    const double releaseFactor = decayFactor(5.0 / release);
    const double detune[3] = {0.9960, 1.0, 1.0040};
    for (int t = 0; t < toneCount; ++t) {
        const double hertz = midiFrequency(tones[t]);
        // Different starting phases keep the saws from jumping together at the first sample. For
        // up to four tones these values stay between 0 and 1, as sawWithBlep needs.
        double phase[3] = {0.13 * t, 0.41, 0.77 - 0.1 * t};
        double lowL = 0, lowR = 0, lowL2 = 0, lowR2 = 0, tail = 1;
        const double a = lowpassCoefficient(1700);
        for (size_t i = 0; i < count; ++i) {
            double voice[3];
            for (int k = 0; k < 3; ++k) {
                const double step = hertz * detune[k] / kRate;
                phase[k] += step;
                if (phase[k] >= 1) phase[k] -= 1;
                voice[k] = sawWithBlep(phase[k], step);
            }
            // The flat saw goes left, the sharp one right and the untuned one to both, so the
            // chord keeps a centre. A second low-pass stage below steepens the slope.
            lowL += a * (voice[0] + 0.7 * voice[1] - lowL);
            lowR += a * (voice[2] + 0.7 * voice[1] - lowR);
            lowL2 += a * (lowL - lowL2);
            lowR2 += a * (lowR - lowR2);
            double envelope = i < attackSamples ? i / attackSamples : 1;
            if (i >= held) {
                tail *= releaseFactor;
                envelope *= tail;
            }
            if (i + 64 > count) envelope *= (count - i) / 64.0;
            addSample(mix, first + i, lowL2 * envelope * level, lowR2 * envelope * level);
        }
    }
}

// A plucked pulse, echoed by the caller's delay bus.
void playPluck(Mix& mix, double at, int note, double level, double pan) {
    const size_t first = sampleAt(at);
    const size_t count = sampleAt(0.22);
    const double step = midiFrequency(note) / kRate;
    double phase = 0, low = 0, envelope = 1;
    const double factor = decayFactor(16);
    const double a = lowpassCoefficient(2600);
    for (size_t i = 0; i < count; ++i) {
        phase += step;
        if (phase >= 1) phase -= 1;
        // The pulse is high for 30% of the cycle, and 0.3 * 1.0 - 0.7 * 0.43 is nearly zero, so
        // the note carries almost no constant offset.
        low += a * ((phase < 0.3 ? 1.0 : -0.43) - low);
        const double attack = i < 60 ? i / 60.0 : 1;
        const double fade = i + 100 > count ? (count - i) / 100.0 : 1;
        const double s = low * envelope * attack * fade * level;
        addSample(mix, first + i, s * (1 - pan), s * (1 + pan));
        envelope *= factor;
    }
}

// A soft lead: sine plus a little saw, with delayed vibrato.
void playLead(Mix& mix, double at, double seconds, int note, double level) {
    const size_t first = sampleAt(at);
    const size_t held = sampleAt(seconds);
    const size_t count = held + sampleAt(0.15);
    const double hertz = midiFrequency(note);
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        const double t = i / kRate;
        // Bends the pitch by at most 0.4%, 5.5 times a second; the bend sets in after 0.15 s and
        // is full at 0.4 s, so short notes stay steady.
        const double vibrato = 1 + 0.004 * smoothStep(0.15, 0.4, t) * detSin(2 * kPi * 5.5 * t);
        const double step = hertz * vibrato / kRate;
        phase += step;
        if (phase >= 1) phase -= 1;
        const double x = detSin(2 * kPi * phase) + 0.25 * sawWithBlep(phase, step);
        const double attack = std::fmin(1.0, i / (0.03 * kRate));
        const double release = i < held ? 1 : 1 - double(i - held) / (count - held);
        const double s = x * attack * release * level;
        addSample(mix, first + i, s * 0.85, s);
    }
}

double sectionStart(int s) {
    return sceneTimeline[s].position / static_cast<double>(byteRateOf(kDefaultSoundFormat));
}
double sectionEnd(int s) {
    return s + 1 < kSectionCount ? sectionStart(s + 1) : kLength;
}

void playSection(Mix& main, Mix& echo, int s) {
    const SectionPlan& plan = kPlan[s];
    const double start = sectionStart(s);
    const double end = sectionEnd(s);
    const bool tail = s == kSectionCount - 1;
    // The crash marks a scene change, so the opening section goes without one.
    if (s > 0) playCrash(main, start);
    if (tail) {
        playKick(main, start, 0.8);
        playBass(main, start, 1.6, 33, 0.4);
        playPad(main, start, 1.2, kAm.tones, 4, 0.05, 2.4);
        playLead(main, start, 1.0, 76, 0.12);
        return;
    }
    // Each section holds a whole number of beats, so every one starts on a downbeat.
    const int beats = static_cast<int>(std::floor((end - start) / kTargetBeat + 0.5));
    // A section of 20 s holds 43.33 target beats, rounded to 43, so its beat becomes 0.4651 s,
    // about 129 a minute.
    const double beat = (end - start) / beats;
    const Chord* progression = kProgressions[plan.progression];
    const bool build = plan.parts & kBuild;
    for (int b = 0; b < beats; ++b) {
        const double t = start + b * beat;
        const int bar = b / 4;
        const int inBar = b % 4;
        const Chord& chord = progression[bar % 4];
        // Counted back from the section's end, not from a bar line, so the roll runs right into
        // the next scene. It replaces the normal snare.
        const bool roll = (plan.parts & kRoll) && b >= beats - 8;
        if ((plan.parts & kKick) && (!build || bar >= 4)) playKick(main, t, 0.8);
        if ((plan.parts & kSnare) && (inBar == 1 || inBar == 3) && !roll) playSnare(main, t, 0.42);
        if (roll) {
            const double rise = 0.15 + 0.35 * (b - (beats - 8)) / 8.0;
            // The last eighth rests, so the closing crash stands alone.
            const int hits = b == beats - 1 ? 2 : 4;
            for (int k = 0; k < hits; ++k) playSnare(main, t + k * beat / 4, rise);
        }
        if ((plan.parts & kHats) && (!build || bar >= 6)) {
            playHat(main, t + beat / 2, 0.13, inBar == 3);
        }
        if (plan.parts & kHats16) {
            for (int k = 0; k < 4; ++k)
                playHat(main, t + k * beat / 4, k == 2 ? 0.14 : 0.06, false);
        }
        if ((plan.parts & kBass) && (!build || bar >= 6)) {
            static const int kPattern[8] = {0, 0, 12, 0, 7, 0, 12, 10};
            for (int k = 0; k < 2; ++k) {
                const int step = inBar * 2 + k;
                // The note stops 0.08 beat, about 37 ms, before the next eighth, which leaves room
                // for playBass's 30 ms release.
                playBass(main, t + k * beat / 2, beat * 0.42, chord.root + kPattern[step], 0.33);
            }
        }
        if ((plan.parts & kPad) && inBar == 0) {
            // The beat count need not be a multiple of four. With 43 beats the last bar starts at
            // beat 40, and its chord is held for 3 beats so it doesn't hang over the scene change.
            const double held = std::fmin(4 * beat, end - t);
            // Without the drums the pad carries the section, so it comes forward.
            const double full = plan.parts & kKick ? 0.045 : 0.065;
            // The opening swells from 0.025 in bar 0 to 0.05 in bar 1, then settles at full. The
            // arpeggio joins at bar 2, the kick at bar 4, hats and bass at bar 6.
            const double level = build && bar < 2 ? 0.025 * (bar + 1) : full;
            playPad(main, t, held, chord.tones, 4, level, 0.5);
        }
        if ((plan.parts & kStabs) && (inBar == 1 || inBar == 3)) {
            playPad(main, t + beat / 2, beat * 0.3, chord.tones, 3, 0.07, 0.15);
        }
        if ((plan.parts & kArp) && (!build || bar >= 2)) {
            static const int kOrder[4] = {0, 1, 2, 3};
            for (int k = 0; k < 4; ++k) {
                // Each beat climbs the four tones, and the octave shift creeps through them: beat
                // 0 is all low, beat 1 lifts only its last note, beat 4 lifts all four and beat 5
                // drops the last again.
                const int tone =
                    chord.tones[kOrder[(b * 4 + k) % 4]] + 12 * ((b + k) % 8 < 4 ? 0 : 1);
                playPluck(echo, t + k * beat / 4, tone, 0.11, k % 2 ? 0.3 : -0.3);
            }
        }
        if ((plan.parts & kLead) && inBar % 2 == 0) {
            // A two-bar phrase on the chord tones, an octave up.
            static const int kPhrase[4] = {3, 2, 1, 2};
            const int tone = chord.tones[kPhrase[(bar * 2 + inBar / 2) % 4]] + 12;
            playLead(main, t, beat * 1.6, tone, 0.14);
        }
    }
}

// Ping-pong echo: the left input returns on the right and the other way round.
void addEcho(Mix& main, const Mix& echo) {
    // Close to three quarters of the target beat, so the repeats fall near the sixteenth notes.
    const size_t delay = sampleAt(0.345);
    std::vector<float> left = echo.left, right = echo.right;
    for (size_t i = delay; i < left.size(); ++i) {
        // The sample read here may already contain an echo, so repeats come back at 0.38, 0.144,
        // 0.055 and so on. This needs i to run upwards.
        left[i] += 0.38f * right[i - delay];
        right[i] += 0.38f * left[i - delay];
    }
    for (size_t i = 0; i < left.size(); ++i) {
        main.left[i] += left[i];
        main.right[i] += right[i];
    }
}

// The tanh bends loud peaks instead of clipping them. Its result stays within 1, so the value
// stays within 0.93 * 32767, about 30473, and the cast cannot overflow however many notes pile up.
int16_t toPcm(double x) {
    const double y = detTanh(1.1 * x) * 0.93;
    return static_cast<int16_t>(std::floor(y * 32767 + 0.5));
}

}  // namespace

std::vector<int16_t> synthesizeMusic() {
    const size_t frames = sampleAt(kLength);
    Mix main, echo;
    main.left.assign(frames, 0.0f);
    main.right.assign(frames, 0.0f);
    echo.left.assign(frames, 0.0f);
    echo.right.assign(frames, 0.0f);
    for (int s = 0; s < kSectionCount; ++s) playSection(main, echo, s);
    addEcho(main, echo);
    std::vector<int16_t> pcm(frames * 2);
    const size_t fadeFrames = sampleAt(1.0);
    for (size_t i = 0; i < frames; ++i) {
        // Applied before toPcm, so the limiter lets go as the last second fades out.
        const double fade = i + fadeFrames > frames ? double(frames - i) / fadeFrames : 1.0;
        pcm[2 * i] = toPcm(main.left[i] * fade);
        pcm[2 * i + 1] = toPcm(main.right[i] * fade);
    }
    return pcm;
}

// Takes interleaved stereo. On failure it returns false with error set, and mp3 may then hold the
// part encoded so far. Once lame_init has succeeded, each way out must close the encoder.
bool encodeMp3(const std::vector<int16_t>& pcm, std::vector<uint8_t>& mp3, std::string& error) {
    lame_global_flags* lame = lame_init();
    if (!lame) {
        error = "untitled.mp3: lame_init failed";
        return false;
    }
    lame_set_in_samplerate(lame, kSampleRate);
    lame_set_out_samplerate(lame, kSampleRate);
    lame_set_num_channels(lame, 2);
    lame_set_mode(lame, JOINT_STEREO);
    lame_set_VBR(lame, vbr_off);
    lame_set_brate(lame, 192);
    lame_set_quality(lame, 5);
    // An ID3v2 tag at the front would push the Info frame away from the start of mp3, where the
    // end of this function overwrites it.
    lame_set_write_id3tag_automatic(lame, 0);
    // LAME's SSE code rounds otherwise than its C code, and LAME takes it by its headers, not by
    // the CPU: on Windows (whose headers name x86-64) and wherever it was built with NASM, but not
    // in Debian's Linux build. The C code everywhere, so the same MP3 from every build.
    for (const int optimisation : {MMX, AMD_3DNOW, SSE})
        lame_set_asm_optimizations(lame, optimisation, 0);
    // The Info frame carries the encoder delay and padding, so decoders trim them and the PCM
    // lines up with the scene positions.
    lame_set_bWriteVbrTag(lame, 1);
    // Must follow the settings above and precede the first encode call, as this fixes the
    // configuration.
    if (lame_init_params(lame) < 0) {
        error = "untitled.mp3: LAME rejected the encoder settings";
        lame_close(lame);
        return false;
    }
    mp3.clear();
    const int chunkFrames = 8192;
    // LAME's documented worst case, 1.25 bytes per sample plus 7200: 10240 + 7200 = 17440 bytes.
    // The flush below reuses the buffer.
    std::vector<unsigned char> buffer(chunkFrames * 5 / 4 + 7200);
    const size_t frames = pcm.size() / 2;
    for (size_t at = 0; at < frames; at += chunkFrames) {
        const int count = static_cast<int>(std::min<size_t>(chunkFrames, frames - at));
        const int written =
            lame_encode_buffer_interleaved(lame, const_cast<short*>(pcm.data() + 2 * at), count,
                                           buffer.data(), static_cast<int>(buffer.size()));
        // Zero is no error: LAME holds samples back until it has enough for a frame.
        if (written < 0) {
            error = "untitled.mp3: LAME encoding failed (" + std::to_string(written) + ")";
            lame_close(lame);
            return false;
        }
        mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + written);
    }
    const int flushed = lame_encode_flush(lame, buffer.data(), static_cast<int>(buffer.size()));
    if (flushed < 0) {
        error = "untitled.mp3: LAME flush failed (" + std::to_string(flushed) + ")";
        lame_close(lame);
        return false;
    }
    mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + flushed);
    unsigned char tag[2880];
    // LAME reserves the first frame when encoding starts and can fill in its totals only after the
    // flush. The finished frame then replaces the reserved one in place, so the length of mp3 does
    // not change.
    const size_t tagBytes = lame_get_lametag_frame(lame, tag, sizeof tag);
    if (tagBytes > 0 && tagBytes <= mp3.size()) std::copy(tag, tag + tagBytes, mp3.begin());
    lame_close(lame);
    return true;
}
