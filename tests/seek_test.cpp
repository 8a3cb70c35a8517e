// Moving the show to any moment: the times the viewer gives, the show's last moment, the run-up
// (from the start or from a saved moment), whose frames after the move must be those of the show
// played to that moment, and the moments file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "assets/textures.h"
#include "build_dirs.h"
#include "file_bytes.h"
#include "render/frame_state.h"
#include "shell/run_up.h"
#include "shell/run_up_moments.h"
#include "shell/show_run.h"
#include "shell/timeline.h"
#include "shell/virtual_clock.h"

TEST(ShowTime, SecondsAndMinutesAreReadAndNothingElse) {
    const struct {
        const char* text;
        bool ok;
        double seconds;
    } cases[] = {
        {"0", true, 0.0},       {"72", true, 72.0},  {"72.5", true, 72.5},  {"1:12", true, 72.0},
        {"1:12.5", true, 72.5}, {"0:05", true, 5.0}, {"2:18", true, 138.0}, {"10:00", true, 600.0},
        {"1:5", false, 0},      {"", false, 0},      {"-1", false, 0},      {"+1", false, 0},
        {" 1", false, 0},       {"1 ", false, 0},    {"1s", false, 0},      {"abc", false, 0},
        {"inf", false, 0},      {"nan", false, 0},   {"1e400", false, 0},   {"1:60", false, 0},
        {"1:", false, 0},       {":12", false, 0},   {"1:-5", false, 0},    {"1.5:00", false, 0},
        {"1:2:3", false, 0},    {"0x10", false, 0},  {"72.", false, 0},     {".5", false, 0},
        {"1:05.", false, 0},    {"1:005", false, 0},
    };
    for (const auto& c : cases) {
        double seconds = -1.0;
        EXPECT_EQ(parseShowTime(c.text, seconds), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(seconds, c.seconds) << '"' << c.text << '"';
        }
    }
    EXPECT_EQ(formatShowTime(0.0), "0:00.0");
    EXPECT_EQ(formatShowTime(72.46), "1:12.5");
    EXPECT_EQ(formatShowTime(59.96), "1:00.0");
    EXPECT_EQ(formatShowTime(138.883), "2:18.9");
}

// The last frame a move may reach is the one after which the timeline still finds the show
// running: two frames before the pass that ends it.
TEST(ShowTime, TheLastFrameIsTheLastOneBeforeTheEndRow) {
    const struct {
        int fps;
        SoundFormat sound;
        int last;
    } cases[] = {
        {60, kDefaultSoundFormat, 8333}, {50, kDefaultSoundFormat, 6944}, {60, {22050, 1}, 33333}};
    for (const auto& c : cases) {
        const uint32_t rate = byteRateOf(c.sound), frameBytes = sampleFrameBytesOf(c.sound);
        EXPECT_EQ(lastShowFrame(c.fps, c.sound), c.last) << c.fps << " fps, " << rate << " B/s";
        EXPECT_LE(positionAfterFrame(c.last, c.fps, rate, frameBytes), showEndPosition);
        EXPECT_GT(positionAfterFrame(c.last + 1, c.fps, rate, frameBytes), showEndPosition);
    }
    ShowPlan plan;
    planShow(60, kDefaultSoundFormat, plan);
    EXPECT_EQ(lastShowFrame(60, kDefaultSoundFormat), plan.lastFrame - 2);
    EXPECT_EQ(frameAtTime(0.0, 60), 0);
    EXPECT_EQ(frameAtTime(72.5, 60), 4350);
    EXPECT_EQ(frameAtTime(10.0 / 120, 60), 5);  // halves go up
}

static std::map<int, bool> framesWanted;
static std::map<int, std::vector<uint8_t>> framesKept;
static void keepFrame(int frame) {
    if (framesWanted.count(frame) == 0) return;
    std::vector<uint8_t>& rgb = framesKept[frame];
    rgb.resize(frameBytes());
    readFrame(rgb.data());
}

// The frame after which the timeline first sees a position past the threshold.
static int frameCrossing(uint32_t threshold) {
    int frame = 0;
    while (positionAfterFrame(frame, 60, 176400, 4) <= threshold) ++frame;
    return frame;
}

// A moments file's body with its checksum (FNV-1a, 64 bits) after it, as the file holds it.
static std::vector<uint8_t> withChecksum(std::vector<uint8_t> body) {
    uint64_t hash = 14695981039346656037u;
    for (uint8_t byte : body) hash = (hash ^ byte) * 1099511628211u;
    for (int i = 0; i < 8; ++i) body.push_back(static_cast<uint8_t>(hash >> (8 * i)));
    return body;
}

// The kit's file with the moment after frame `frame` turned a degree further: what a file made by
// another program holds (an angle the show never winds back, unlike a scene, which the next
// timeline step sets again).
static std::vector<uint8_t> withWrongMoment(const std::vector<uint8_t>& file, int frame) {
    std::vector<uint8_t> body(file.begin(), file.end() - 8);
    const size_t count =
        static_cast<size_t>(lastShowFrame(60, kDefaultSoundFormat) / kMomentFrames);
    const size_t at = body.size() - count * sizeof(ShowState) +
                      static_cast<size_t>(frame / kMomentFrames - 1) * sizeof(ShowState) +
                      offsetof(ShowState, spinAngle);
    float angle = 0.0f;
    std::memcpy(&angle, &body[at], sizeof angle);
    angle += 1.0f;
    std::memcpy(&body[at], &angle, sizeof angle);
    return withChecksum(body);
}

// One show: played from its start with the frames after each target drawn in full, then moved
// to each target in an order that makes every move come from later scenes (the towers of scene 1
// leave the clear colour's alpha at 0, the blast its random source run on), and drawn again:
// each move run up from the start, from the moments earlier moves kept as they passed, and from
// the kit's moments file. Targets lie on, just after and just before a saved moment.
TEST(RunUp, FramesAfterAMoveAreThoseOfTheShowPlayedThere) {
    ASSERT_EQ(chdir(kBinaryDir), 0);  // data/ as the show finds it in the build tree
    kitMomentsWanted = false;         // each regime below sets the moments itself
    const std::vector<uint8_t> kitMoments = readBytes(std::string("data/") + kMomentsFile);
    ASSERT_FALSE(kitMoments.empty()) << "no data/" << kMomentsFile << ": build demo-moments";
    const int cut = frameCrossing(12900000);  // scene 6 to scene 1
    const int lastFrame = lastShowFrame(60, kDefaultSoundFormat);
    const struct {
        const char* what;
        int frame;
        int compared;  // frames drawn after it
    } targets[] = {
        {"the start", 0, 3},
        {"inside scene 6", 4350, 3},
        {"just before the cut to scene 1", cut - 1, 3},
        {"on the cut to scene 1", cut, 3},
        {"inside scene 1", cut + 200, 3},
        {"the last second", lastFrame - 60, 3},
        {"the last frame", lastFrame, 1},  // the frame after it ends the show
        {"on a saved moment", 10 * kMomentFrames, 2},
        {"just after a saved moment", 10 * kMomentFrames + 1, 2},
        {"just before a saved moment", 10 * kMomentFrames - 1, 2},
        {"just before the first saved moment", kMomentFrames - 1, 2},
    };
    ShowPlan plan;
    planShow(60, kDefaultSoundFormat, plan);
    std::string error;
    ASSERT_TRUE(openShow(plan, error)) << error;
    setPresentHook(keepFrame);

    std::map<int, bool>& wanted = framesWanted;
    for (const auto& t : targets) {
        for (int n = 1; n <= t.compared; ++n) wanted[t.frame + n] = true;
    }
    const int last = wanted.rbegin()->first;
    bool full = true;
    while (framesRun() < last) {
        const bool want = wanted.count(framesRun() + 1) != 0;
        if (want != full) setFullView(want);
        full = want;
        ASSERT_FALSE(runFrame()) << "the show ended at frame " << framesRun();
    }
    // The next pass would end the show (and free its meshes): the moves must rewind that too.
    ASSERT_EQ(showFinished, 1);
    ASSERT_EQ(framesKept.size(), wanted.size());
    const std::map<int, std::vector<uint8_t>> played = framesKept;

    setFullView(true);
    enum Regime { FromTheStart, FromKeptMoments, FromTheFile, FromAWrongFile };
    const struct {
        Regime regime;
        const char* what;
        std::vector<int> order;
    } regimes[] = {
        {FromTheStart, "each from the start", {5, 0, 4, 1, 3, 2, 7, 0, 6}},
        // The first move runs through the show and keeps every moment; then back and forth.
        {FromKeptMoments, "from the moments kept", {6, 8, 7, 9, 10, 4, 3, 2, 0, 5}},
        {FromTheFile, "from the kit's file", {5, 0, 9, 7, 8, 10, 4, 1, 3, 2, 6}},
        // The first move (to 72.5 s) starts from the moment at 71 s to check the one at 72 s on
        // its way; from a wrong moment it reaches another state there, and runs up again from
        // the start. The moves after it run on from the moments that run-up kept.
        {FromAWrongFile, "from a file whose moment at 71 s is wrong", {1, 7, 5, 6}},
    };
    for (const auto& r : regimes) {
        SCOPED_TRACE(r.what);
        forgetMoments();
        if (r.regime == FromTheFile || r.regime == FromAWrongFile) {
            const std::vector<uint8_t> file =
                r.regime == FromTheFile ? kitMoments : withWrongMoment(kitMoments, 71 * 60);
            std::string why;
            ASSERT_TRUE(decodeMoments(file, kDefaultSoundFormat, why)) << why;
            testing::internal::CaptureStderr();
        }
        for (int index : r.order) {
            const auto& t = targets[index];
            SCOPED_TRACE(t.what);
            framesKept.clear();
            if (r.regime == FromTheStart) forgetMoments();
            const int from = runUpStartFor(t.frame, 60, kDefaultSoundFormat);
            if (r.regime == FromTheStart) {
                EXPECT_EQ(from, 0);
            } else if (r.regime == FromTheFile ||
                       (r.regime == FromKeptMoments && index != r.order.front())) {
                EXPECT_EQ(from, t.frame / kMomentFrames * kMomentFrames);
            }
            if (r.regime == FromTheStart) {
                // In slices of the system clock, as the page's frame mode seeks.
                beginShowSeek(t.frame);
                int slices = 1;
                while (!continueShowSeek(1)) ++slices;
                if (t.frame >= 4000) {
                    EXPECT_GT(slices, 1);
                }
            } else {
                seekShow(t.frame);
            }
            EXPECT_EQ(framesRun(), t.frame);
            for (int n = 1; n <= t.compared; ++n) {
                const int frame = t.frame + n;
                ASSERT_FALSE(runFrame()) << "frame " << frame;
                ASSERT_EQ(framesKept.count(frame), 1u) << "frame " << frame << " was not drawn";
                if (frame < plan.lastFrame) {
                    EXPECT_EQ(sceneId, plan.scenes[static_cast<size_t>(frame) + 1])
                        << "after frame " << frame;
                }
                const std::vector<uint8_t>& got = framesKept[frame];
                const std::vector<uint8_t>& expected = played.at(frame);
                size_t differ = 0;
                for (size_t i = 0; i < got.size(); ++i) differ += got[i] != expected[i];
                EXPECT_EQ(differ, 0u) << "frame " << frame << " (scene "
                                      << int{plan.scenes[static_cast<size_t>(frame)]} << ")";
            }
        }
        if (r.regime == FromTheFile) {
            // The first run-up checked the file's moment it passed against its own.
            EXPECT_FALSE(fileMomentsUnchecked());
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            EXPECT_EQ(momentsKept(), lastFrame / kMomentFrames);
        }
        if (r.regime == FromAWrongFile) {
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_NE(said.find("its moment at 1:12.0 is not the one this show reaches"),
                      std::string::npos)
                << said;
        }
    }
    // The last move was to the last frame.
    EXPECT_TRUE(runFrame()) << "the pass after the last frame does not end the show";
    closeShow();
}

// A moment of the show as a run-up might keep it, different for each n.
static ShowState momentNumbered(int n) {
    ShowState state{};
    state.sceneId = 1 + n % kSceneCount;
    state.spinAngle = 0.3f + static_cast<float>(n);
    state.objects.faceTexture = kSlotFirstFace;
    state.blast.randomState = static_cast<uint32_t>(n) * 2654435761u;
    state.gl.clearColour[3] = 1.0f;
    state.gl.modelview[0] = static_cast<float>(n);
    return state;
}

static bool sameState(const ShowState& a, const ShowState& b) {
    return a.sceneId == b.sceneId && a.spinAngle == b.spinAngle &&
           a.blast.randomState == b.blast.randomState && a.gl.modelview[0] == b.gl.modelview[0];
}

// The file a build makes: written from the moments kept, read back whole, and passed over with
// a reason when it is not this program's, this soundtrack's, or whole.
TEST(MomentsFile, WhatIsWrittenIsReadBackAndAFileThatDoesNotFitIsRefused) {
    forgetMoments();
    for (int n = 1; n <= 3; ++n)
        keepMoment(n * kMomentFrames, kDefaultSoundFormat, momentNumbered(n));
    keepMoment(5 * kMomentFrames, kDefaultSoundFormat, momentNumbered(5));  // after a gap
    const std::vector<uint8_t> bytes = encodeMoments(kDefaultSoundFormat);
    EXPECT_EQ(bytes, encodeMoments(kDefaultSoundFormat)) << "the same moments, other bytes";

    std::string why;
    ASSERT_TRUE(decodeMoments(bytes, kDefaultSoundFormat, why)) << why;
    EXPECT_EQ(momentsKept(), 3) << "the moments after a gap are not written";
    const struct {
        int frame, from, n;
    } lookups[] = {{0, 0, 0},
                   {kMomentFrames - 1, 0, 0},
                   {kMomentFrames, kMomentFrames, 1},
                   {3 * kMomentFrames - 1, 2 * kMomentFrames, 2},
                   {100 * kMomentFrames, 3 * kMomentFrames, 3}};
    for (const auto& l : lookups) {
        ShowState state{};
        EXPECT_EQ(momentAtOrBefore(l.frame, kDefaultSoundFormat, state), l.from) << l.frame;
        if (l.n > 0) {
            EXPECT_TRUE(sameState(state, momentNumbered(l.n))) << l.frame;
        }
    }
    ShowState untouched{};
    EXPECT_EQ(momentAtOrBefore(1000, {22050, 1}, untouched), 0) << "another soundtrack's format";

    // The text that says what the file is for, replaced; the checksum made again, so that only
    // the text is wrong.
    const auto withText = [&](const std::string& from, const std::string& to) {
        std::string text(bytes.begin(), bytes.end() - 8);
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        return withChecksum(std::vector<uint8_t>(text.begin(), text.end()));
    };
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 100);
    std::vector<uint8_t> changed = bytes;
    changed[changed.size() / 2] ^= 1;
    ShowState badScene = momentNumbered(1);
    badScene.sceneId = kSceneCount + 1;
    forgetMoments();
    keepMoment(kMomentFrames, kDefaultSoundFormat, badScene);
    const std::vector<uint8_t> outsideTheShow = encodeMoments(kDefaultSoundFormat);
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        SoundFormat sound;
        const char* reason;
    } refused[] = {
        {"another kind of file", std::vector<uint8_t>(200, 'x'), kDefaultSoundFormat,
         "not a moments file"},
        {"cut short", cut, kDefaultSoundFormat, "checksum does not match"},
        {"a byte changed", changed, kDefaultSoundFormat, "checksum does not match"},
        {"another soundtrack's format", bytes, {22050, 1}, "\"soundtrack 44100 Hz, 2 channels\""},
        {"another version", withText("program ", "program 0."), kDefaultSoundFormat,
         "made for \"program 0."},
        {"another layout", withText("state ", "state 1"), kDefaultSoundFormat,
         "made for \"state 1"},
        {"a moment outside the show", outsideTheShow, kDefaultSoundFormat,
         "moment 1 holds no state of the show"},
    };
    for (const auto& r : refused) {
        keepMoment(kMomentFrames, kDefaultSoundFormat, momentNumbered(1));
        EXPECT_FALSE(decodeMoments(r.file, r.sound, why)) << r.what;
        EXPECT_NE(why.find(r.reason), std::string::npos) << r.what << ": " << why;
        EXPECT_EQ(momentsKept(), 0) << r.what << ": moments left from before";
    }
}

// A run-up that passes a moment of the file and reaches another state there has found a file
// made by another program: the file's moments go, with one line, and the one reached too, since
// that run-up started from the file.
TEST(MomentsFile, AMomentARunUpDoesNotReachPutsTheFileOut) {
    forgetMoments();
    for (int n = 1; n <= 4; ++n) {
        EXPECT_TRUE(keepMoment(n * kMomentFrames, kDefaultSoundFormat, momentNumbered(n)));
    }
    std::string why;
    ASSERT_TRUE(decodeMoments(encodeMoments(kDefaultSoundFormat), kDefaultSoundFormat, why)) << why;
    EXPECT_TRUE(fileMomentsUnchecked());

    testing::internal::CaptureStderr();
    ShowState sameButMatrices = momentNumbered(1);
    sameButMatrices.gl.modelview[0] = 42.0f;  // GL's own arithmetic: not held against the file
    sameButMatrices.gl.projection[5] = 42.0f;
    EXPECT_TRUE(keepMoment(kMomentFrames, kDefaultSoundFormat, sameButMatrices));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(momentsKept(), 4);
    EXPECT_FALSE(fileMomentsUnchecked()) << "a moment reached as the file has it";

    testing::internal::CaptureStderr();
    EXPECT_FALSE(keepMoment(2 * kMomentFrames, kDefaultSoundFormat, momentNumbered(7)));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("its moment at 0:02.0 is not the one this show reaches"), std::string::npos)
        << said;
    EXPECT_EQ(momentsKept(), 0);
    EXPECT_TRUE(keepMoment(2 * kMomentFrames, kDefaultSoundFormat, momentNumbered(7)))
        << "a run-up from the start keeps its moments again";
    ShowState state{};
    EXPECT_EQ(momentAtOrBefore(10 * kMomentFrames, kDefaultSoundFormat, state), 2 * kMomentFrames);
    EXPECT_TRUE(sameState(state, momentNumbered(7)));
    forgetMoments();
}
