// The capture tool: how it deals frames to its jobs, its icon, and the binary's outputs.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "build_dirs.h"
#include "mp3_fixture.h"
#include "platform/process_mark.h"
#include "platform/processors.h"
#include "scratch_dir.h"
#include "shell/show_run.h"
#include "shell/timeline.h"
#include "shell/virtual_clock.h"
#include "tools/capture/capture.h"
#include "tools/capture/icon.h"
#include "tools/capture/jobs.h"
#include "tools/capture/memory_budget.h"

namespace fs = std::filesystem;

// Jobs share a span in runs dealt round robin: every frame goes to one job, each job dealt
// gets frames (jobs beyond the runs a short span holds are cut), and the shares differ by at most
// one run, so that no job is left with a scene the others do not have.
TEST(FrameDeal, RunsCoverTheSpanOnceAndShareItEvenly) {
    const struct {
        int first, last, jobs;
        int run, dealtJobs;
    } cases[] = {
        {1, 8335, 4, 4, 4},        // the whole show
        {4351, 4398, 3, 4, 3},     // 48 frames deep in the show
        {1, 4, 2, 2, 2},           // too short for runs of 4 for both jobs
        {1, 5, 3, 1, 3},           //
        {1, 2, 3, 1, 2},           // fewer frames than jobs
        {131, 139, 100000, 1, 9},  //
        {7, 7, 1, 1, 1},           // one frame
        {1, 1000, 1, 4, 1},        // one job draws all
    };
    for (const auto& c : cases) {
        const FrameDeal deal = dealFrames(c.first, c.last, c.jobs);
        const std::string label = std::to_string(c.first) + ".." + std::to_string(c.last) + ", " +
                                  std::to_string(c.jobs) + " jobs";
        EXPECT_EQ(deal.run, c.run) << label;
        ASSERT_EQ(deal.jobs, c.dealtJobs) << label;
        std::vector<int> share(static_cast<size_t>(deal.jobs));
        int previous = deal.jobs - 1;
        for (int frame = c.first; frame <= c.last; ++frame) {
            const int job = dealtJob(deal, frame);
            ASSERT_TRUE(job >= 0 && job < deal.jobs) << label << ": frame " << frame;
            ++share[static_cast<size_t>(job)];
            // A run is whole and goes to the job after the last run's.
            const bool runStarts = (frame - c.first) % deal.run == 0;
            ASSERT_EQ(job, runStarts ? (previous + 1) % deal.jobs : previous)
                << label << ": frame " << frame;
            previous = job;
        }
        const auto [fewest, most] = std::minmax_element(share.begin(), share.end());
        EXPECT_GE(*fewest, 1) << label;
        EXPECT_LE(*most - *fewest, deal.run) << label;
    }
}

// A capture's staging is removed once the process its mark names has gone: ended, even while it
// waits unreaped as a zombie (a killed capture whose parent has not yet waited for it), or its
// pid given to another process since. A mark that cannot be read counts as alive.
TEST(ProcessMark, OnlyARunningOwnerIsAlive) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    std::fflush(stdout);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string mark = processMark();
        _exit(write(pipeEnds[1], mark.data(), mark.size()) == static_cast<ssize_t>(mark.size())
                  ? 0
                  : 1);
    }
    close(pipeEnds[1]);
    char text[64] = {};
    ASSERT_GT(read(pipeEnds[0], text, sizeof text - 1), 0);
    close(pipeEnds[0]);
    const std::string childMark = text;
    // The child has ended once waitid sees it, and stays a zombie: WNOWAIT leaves it unreaped.
    siginfo_t info = {};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
    const std::string pid = childMark.substr(0, childMark.find('-'));
    const struct {
        std::string mark;
        bool alive;
    } cases[] = {
        {processMark(), true},   // this process
        {childMark, false},      // a zombie
        {pid + "-1", false},     // the pid, with another start time
        {"not a mark", true},    // unreadable
        {"999999999-1", false},  // no such process
    };
    for (const auto& c : cases) EXPECT_EQ(processMarkAlive(c.mark), c.alive) << c.mark;
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    EXPECT_FALSE(processMarkAlive(childMark)) << "reaped";
}

// Jobs are cut to the cores and to what the available memory holds beside a video's encoder and
// the capture that feeds it; a capture that one process cannot hold is refused before the first
// frame, saying what it needs. An 8K video was allowed 2 jobs with 8 GiB available and ended in
// the OOM killer.
TEST(MemoryBudget, JobsAreCutOrRefusedToWhatTheMemoryHolds) {
    constexpr int64_t kGiB = int64_t{1} << 30;
    const struct {
        int width, height;
        bool video;
        int asked, cores;
        int64_t available;
        int jobs;
        const char* says;  // within the line; "" for none
    } cases[] = {
        {800, 600, false, 4, 8, 16 * kGiB, 4, ""},
        {800, 600, true, 4, 2, 16 * kGiB, 2, "--jobs 4: using 2 (2 cores; "},
        {800, 600, false, 3, 2, -1, 2, "--jobs 3: using 2 (2 cores)"},
        {7680, 4320, true, 4, 15, 8 * kGiB, 1, "holds 1 jobs of "},
        {7680, 4320, true, 1, 15, 4 * kGiB, 0, "a video needs about "},
        {7680, 4320, false, 1, 15, kGiB / 2, 0, "a capture needs about "},
        {3840, 2160, true, 8, 15, 4 * kGiB, 4, "beside the encoder's "},
    };
    const int width = frameWidth, height = frameHeight;
    for (const auto& c : cases) {
        frameWidth = c.width;
        frameHeight = c.height;
        const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height) +
                                  (c.video ? " video, " : " frames, ") + std::to_string(c.asked) +
                                  " jobs, " + std::to_string(c.cores) + " cores, " +
                                  std::to_string(c.available >> 20) + " MiB";
        const JobsFit fit = fitJobs(c.asked, c.video, c.cores, c.available);
        EXPECT_EQ(fit.jobs, c.jobs) << label << ": " << fit.why;
        if (*c.says == '\0') {
            EXPECT_EQ(fit.why, "") << label;
        } else {
            EXPECT_NE(fit.why.find(c.says), std::string::npos) << label << ": " << fit.why;
        }
        // What runs fits: the jobs, or the one process, beside the encoder and its feeder.
        if (fit.jobs > 0 && c.available >= 0) {
            const int64_t beside =
                c.video ? encoderBytes() + (fit.jobs > 1 ? feederBytes() : 0) : 0;
            EXPECT_LE(fit.jobs * jobBytes() + beside, c.available) << label;
        }
    }
    frameWidth = width;
    frameHeight = height;
}

// A frame made of three tell-tale channels, bottom row first as GL reads it: red in the top half,
// green in the left half, blue on every other row. Each icon must show the halves where they are
// (not flipped, mirrored or off the middle) and the rows blended, not sampled.
TEST(Icon, TheMiddleOfTheFrameUprightAndAveraged) {
    std::vector<uint8_t> frame(kShowFrameBytes);
    for (int row = 0; row < kShowHeight; ++row) {
        const int fromTop = kShowHeight - 1 - row;
        for (int x = 0; x < kShowWidth; ++x) {
            uint8_t* pixel = &frame[(static_cast<size_t>(row) * kShowWidth + x) * 3];
            pixel[0] = fromTop < kShowHeight / 2 ? 255 : 0;
            pixel[1] = x < kShowWidth / 2 ? 255 : 0;
            pixel[2] = row % 2 ? 255 : 0;
        }
    }
    for (int side : kIconSizes) {
        std::vector<uint8_t> icon;
        makeIcon(frame.data(), side, icon);
        ASSERT_EQ(icon.size(), static_cast<size_t>(side) * side * 3) << side;
        int wrong = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const uint8_t* pixel = &icon[(static_cast<size_t>(y) * side + x) * 3];
                const bool ok = pixel[0] == (y < side / 2 ? 255 : 0) &&
                                pixel[1] == (x < side / 2 ? 255 : 0) && pixel[2] > 100 &&
                                pixel[2] < 155;
                if (!ok && wrong++ == 0) {
                    ADD_FAILURE() << side << " x " << side << ": pixel " << x << ", " << y << " is "
                                  << int{pixel[0]} << " " << int{pixel[1]} << " " << int{pixel[2]};
                }
            }
        }
        EXPECT_EQ(wrong, 0) << side;
    }
}

// A directory of its own with data/ linked to the build tree's files, so the binary finds the
// show's assets once they exist; the soundtrack, if any, is the test's.
class CaptureRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir = scratch.path;
        fs::create_directory(dir / "data");
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(fs::path(kBinaryDir) / "data", ignored)) {
            if (entry.path().filename() == "untitled.mp3") continue;
            fs::create_symlink(entry.path(), dir / "data" / entry.path().filename());
        }
        binary = fs::path(kBinaryDir) / "demo-capture";
        ASSERT_TRUE(fs::exists(binary)) << binary << " is missing: build the demo-capture target";
        // The cases ask for 3 jobs at most, but those that are meant to be cut: on a machine
        // with fewer processors the capture is told of 3, so that it runs them on any machine.
        if (usableProcessors() < 3) setenv("DEMO_PROCESSORS", "3", 1);
    }

    // Exit status; stderr goes to err.
    int run(const std::string& args, const std::string& env = "") {
        const std::string command = "cd '" + dir.string() + "' && " + env + " '" + binary.string() +
                                    "' " + args + " >out.txt 2>err.txt";
        const int status = std::system(command.c_str());
        err = readText(dir / "err.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static std::string readText(const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    void makeSoundtrack(double seconds) {
        const std::vector<uint8_t> mp3 = encodeMp3(44100, 2, seconds);
        std::ofstream((dir / "data" / "untitled.mp3").string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(mp3.data()),
                   static_cast<std::streamsize>(mp3.size()));
    }

    std::string probe(const std::string& what) {
        const std::string command =
            "ffprobe -v error -count_frames " + what + " -of default=noprint_wrappers=1 '" +
            (dir / "show.mp4").string() + "' >'" + (dir / "probe.txt").string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return readText(dir / "probe.txt");
    }

    // Names in dir other than the test's own files.
    std::vector<std::string> leftovers() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name != "data" && name != "out.txt" && name != "err.txt" && name != "probe.txt") {
                names.push_back(name);
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    ScratchDir scratch;
    fs::path dir, binary;
    std::string err;
};

static bool readPng(const fs::path& path, png_image& image, std::vector<uint8_t>& pixels) {
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    pixels.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

static std::vector<std::string> sortedNames(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Two runs give the same bytes; so do a late start, whose earlier frames run at 1 x 1, and a
// capture shared between processes.
TEST_F(CaptureRun, FramesAreByteIdenticalAcrossRunsStartsAndJobs) {
    ASSERT_EQ(run("--out a --frames 120"), 0) << err;
    ASSERT_EQ(run("--out b --frames 120"), 0) << err;
    ASSERT_EQ(run("--out c --from 1 --frames 60 --jobs 3"), 0) << err;
    const std::vector<std::string> names = sortedNames(dir / "a");
    ASSERT_EQ(names.size(), 120u);
    EXPECT_EQ(names.front(), "000001.png");
    EXPECT_EQ(names.back(), "000120.png");
    EXPECT_EQ(sortedNames(dir / "b"), names);
    const std::vector<std::string> late = sortedNames(dir / "c");
    ASSERT_EQ(late.size(), 60u);
    EXPECT_EQ(late.front(), "000061.png");  // frame 61 shows the show at 1.000 s
    for (const std::string& name : names) {
        const std::string a = readText(dir / "a" / name);
        EXPECT_EQ(a, readText(dir / "b" / name)) << name;
        if (name >= "000061.png") {
            EXPECT_EQ(a, readText(dir / "c" / name)) << name;
        }
    }
    png_image image;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(readPng(dir / "a" / "000120.png", image, pixels));
    EXPECT_EQ(image.width, 800u);
    EXPECT_EQ(image.height, 600u);
}

// One process and its jobs reach their spans without drawing the frames before them; every span
// must come out as the show's own run-up draws it (--full-run-up): one across the change from
// scene 6 to the towers of scene 1, one that starts on a scene's first frame, and the last
// second of the show, and spans whose run-ups start on the kit's saved moments. The two deep
// spans are drawn small, so that their drawn run-ups (most of the show) cost little on a machine
// of two cores: what a run-up carries does not depend on the size, and the shallow span holds
// the show's own size.
TEST_F(CaptureRun, SpansReachedWithoutDrawingMatchTheFullRunUp) {
    ShowPlan plan;
    planShow(60, kDefaultSoundFormat, plan);  // the binary's plan: no soundtrack here
    const std::vector<SceneSpan> spans = sceneSpans(plan);
    ASSERT_GT(spans.size(), 5u);
    const int threshold = spans[5].first;  // the first frame of a scene well into the show
    char fromThreshold[32], lastSecond[32];
    std::snprintf(fromThreshold, sizeof fromThreshold, "%.3f",
                  frameTimeMs(threshold - 1, 60) / 1000.0);
    std::snprintf(lastSecond, sizeof lastSecond, "%.3f",
                  frameTimeMs(plan.lastFrame - 60, 60) / 1000.0);
    char firstName[16], lastName[16];
    std::snprintf(firstName, sizeof firstName, "%06d.png", threshold);
    std::snprintf(lastName, sizeof lastName, "%06d.png", plan.lastFrame);
    const struct {
        std::string span;
        std::string first, last;  // the names the span must hold first and last
    } cases[] = {
        // 1:12.5 as demo's --from takes it: 72.5 s.
        {"--from 1:12.5 --frames 24 --size 200x150", "004351.png", "004374.png"},
        {std::string("--from ") + fromThreshold + " --frames 12", firstName, ""},
        {std::string("--from ") + lastSecond + " --seconds 1 --size 200x150", "", lastName},
        // The frames before reached from the kit's saved moments, one a second: the last frame
        // before the span on one, just after one and just before one.
        {"--from 10 --frames 2 --size 200x150", "000601.png", "000602.png"},
        {"--from 10.017 --frames 2 --size 200x150", "000602.png", "000603.png"},
        {"--from 9.983 --frames 2 --size 200x150", "000600.png", "000601.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.span);
        for (const char* name : {"full", "one", "jobs"}) fs::remove_all(dir / name);
        ASSERT_EQ(run("--out full --full-run-up " + c.span), 0) << err;
        ASSERT_EQ(run("--out one " + c.span), 0) << err;
        EXPECT_EQ(err.find("moments.bin"), std::string::npos)
            << "the kit's moments unused: " << err;
        ASSERT_EQ(run("--out jobs --jobs 3 " + c.span), 0) << err;
        const std::vector<std::string> names = sortedNames(dir / "full");
        ASSERT_FALSE(names.empty());
        if (!c.first.empty()) {
            EXPECT_EQ(names.front(), c.first);
        }
        if (!c.last.empty()) {
            EXPECT_EQ(names.back(), c.last);
        }
        ASSERT_EQ(sortedNames(dir / "one"), names);
        ASSERT_EQ(sortedNames(dir / "jobs"), names);
        for (const std::string& name : names) {
            const std::string full = readText(dir / "full" / name);
            EXPECT_TRUE(full == readText(dir / "one" / name)) << name << ": one process";
            EXPECT_TRUE(full == readText(dir / "jobs" / name)) << name << ": jobs";
        }
    }
}

// A video made by jobs is the one process's video, byte for byte, sound included: the jobs' frames
// reach one encoder in the show's order.
TEST_F(CaptureRun, JobsVideoIsTheOneProcessVideo) {
    makeSoundtrack(3.0);
    ASSERT_EQ(run("--video one.mp4 --from 0.5 --frames 90"), 0) << err;
    ASSERT_EQ(run("--video jobs.mp4 --from 0.5 --frames 90 --jobs 3"), 0) << err;
    const std::string one = readText(dir / "one.mp4");
    ASSERT_GT(one.size(), 0u);
    EXPECT_TRUE(one == readText(dir / "jobs.mp4"));
    EXPECT_EQ(leftovers(), (std::vector<std::string>{"jobs.mp4", "one.mp4"}));
}

// --size: the show scaled by one factor into frames of any size. In scene 6's frame 987 the
// picture reaches every edge of its viewport, so its lit pixels span exactly the picture's box:
// centred, with scaled bands, and nothing drawn around it. 1366 x 768 has rows that GL packs
// padded to 4 bytes.
TEST_F(CaptureRun, SizedFramesHoldTheScaledPictureCentred) {
    const struct {
        const char* size;
        unsigned width, height;
        int left, top, right, bottom;  // the picture's box, top row first, inclusive
    } cases[] = {
        {"1600x1200", 1600, 1200, 0, 100, 1599, 1099},
        {"1920x1080", 1920, 1080, 240, 90, 1679, 989},
        {"1366x768", 1366, 768, 171, 64, 1194, 703},
    };
    for (const auto& c : cases) {
        const std::string out = std::string("frames-") + c.size;
        ASSERT_EQ(
            run("--size " + std::string(c.size) + " --out " + out + " --from 16.43 --frames 1"), 0)
            << err;
        png_image image;
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(readPng(dir / out / "000987.png", image, pixels)) << c.size;
        ASSERT_EQ(image.width, c.width) << c.size;
        ASSERT_EQ(image.height, c.height) << c.size;
        int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
        for (int y = 0; y < static_cast<int>(c.height); ++y) {
            for (int x = 0; x < static_cast<int>(c.width); ++x) {
                const uint8_t* p = &pixels[(static_cast<size_t>(y) * c.width + x) * 3];
                if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        EXPECT_TRUE(left == c.left && top == c.top && right == c.right && bottom == c.bottom)
            << c.size << ": expected lit " << c.left << ".." << c.right << " x " << c.top << ".."
            << c.bottom << ", got " << left << ".." << right << " x " << top << ".." << bottom;
    }
}

// At a size other than the show's own, as at 800 x 600: runs repeat byte for byte, jobs give
// what one process gives, and a video has the size asked for.
TEST_F(CaptureRun, SizedCapturesRepeatAcrossRunsAndJobs) {
    ASSERT_EQ(run("--size 1366x768 --out a --from 16.4 --frames 4"), 0) << err;
    ASSERT_EQ(run("--size 1366x768 --out b --from 16.4 --frames 4"), 0) << err;
    ASSERT_EQ(run("--size 1366x768 --out c --from 16.4 --frames 4 --jobs 2"), 0) << err;
    const std::vector<std::string> names = sortedNames(dir / "a");
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(sortedNames(dir / "b"), names);
    EXPECT_EQ(sortedNames(dir / "c"), names);
    for (const std::string& name : names) {
        const std::string a = readText(dir / "a" / name);
        EXPECT_EQ(a, readText(dir / "b" / name)) << name;
        EXPECT_EQ(a, readText(dir / "c" / name)) << name;
    }
    ASSERT_EQ(run("--size 1920x1080 --video show.mp4 --frames 10"), 0) << err;
    const std::string video =
        probe("-select_streams v:0 -show_entries stream=width,height,nb_read_frames");
    EXPECT_NE(video.find("width=1920\n"), std::string::npos) << video;
    EXPECT_NE(video.find("height=1080\n"), std::string::npos) << video;
    EXPECT_NE(video.find("nb_read_frames=10\n"), std::string::npos) << video;
}

TEST_F(CaptureRun, VideoHasTheFramesAndTheSoundOfTheSpan) {
    makeSoundtrack(3.0);
    ASSERT_EQ(run("--video show.mp4 --from 0.5 --frames 90"), 0) << err;
    const std::string video =
        probe("-select_streams v:0 -show_entries stream=width,height,nb_read_frames,pix_fmt");
    EXPECT_NE(video.find("width=800"), std::string::npos) << video;
    EXPECT_NE(video.find("height=600"), std::string::npos) << video;
    EXPECT_NE(video.find("pix_fmt=yuv420p"), std::string::npos) << video;
    EXPECT_NE(video.find("nb_read_frames=90\n"), std::string::npos) << video;
    const std::string audio = probe("-select_streams a:0 -show_entries stream=duration");
    const size_t at = audio.find("duration=");
    ASSERT_NE(at, std::string::npos) << "no audio stream: " << audio;
    EXPECT_NEAR(std::atof(audio.c_str() + at + 9), 1.5, 0.05) << audio;
    EXPECT_EQ(leftovers(), std::vector<std::string>{"show.mp4"});
}

// The colours a player shows: it converts the video to RGB by the matrix and range the stream is
// tagged with, and untagged video as mpv and the browsers do (BT.709 above 576 rows or from 1280
// columns, BT.601 below; limited range). Held against the PNG frames of the same span, each
// channel's PSNR over the span; a stream converted by one matrix and read by another loses
// several dB in red and blue.
TEST_F(CaptureRun, VideoColoursAreTheFramesAsAPlayerDecodesThem) {
    const struct {
        const char* size;
        int width, height;
    } cases[] = {{"800x600", 800, 600}, {"1920x1080", 1920, 1080}};
    constexpr double kLeastPsnr = 39.0;  // dB, each channel
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string span = std::string(" --size ") + c.size + " --from 16.4 --frames 12";
        ASSERT_EQ(run("--video show.mp4" + span), 0) << err;
        ASSERT_EQ(run("--out frames" + span), 0) << err;
        const std::string tags = probe(
            "-select_streams v:0 -show_entries "
            "stream=color_space,color_primaries,color_transfer,color_range");
        for (const char* tag : {"color_space=bt709\n", "color_primaries=bt709\n",
                                "color_transfer=bt709\n", "color_range=tv\n"}) {
            EXPECT_NE(tags.find(tag), std::string::npos) << tags;
        }
        auto tagged = [&](const std::string& key) {
            const size_t at = tags.find(key + "=");
            if (at == std::string::npos) return std::string("unknown");
            const size_t from = at + key.size() + 1;
            return tags.substr(from, tags.find('\n', from) - from);
        };
        const bool hd = c.width >= 1280 || c.height > 576;
        std::string matrix = tagged("color_space");
        if (matrix == "unknown") matrix = hd ? "bt709" : "bt601";
        const std::string range = tagged("color_range") == "pc" ? "pc" : "tv";
        const std::string decode = "ffmpeg -v error -i '" + (dir / "show.mp4").string() +
                                   "' -vf scale=in_color_matrix=" + matrix + ":in_range=" + range +
                                   " -f rawvideo -pix_fmt rgb24 -y '" +
                                   (dir / "decoded.rgb").string() + "'";
        ASSERT_EQ(std::system(decode.c_str()), 0) << decode;
        const std::string decoded = readText(dir / "decoded.rgb");
        const std::vector<std::string> names = sortedNames(dir / "frames");
        const size_t frameSize = static_cast<size_t>(c.width) * c.height * 3;
        ASSERT_EQ(decoded.size(), names.size() * frameSize);
        double squares[3] = {0, 0, 0};
        for (size_t n = 0; n < names.size(); ++n) {
            png_image image;
            std::vector<uint8_t> pixels;
            ASSERT_TRUE(readPng(dir / "frames" / names[n], image, pixels)) << names[n];
            ASSERT_EQ(pixels.size(), frameSize);
            for (size_t i = 0; i < frameSize; ++i) {
                const double d = pixels[i] - static_cast<uint8_t>(decoded[n * frameSize + i]);
                squares[i % 3] += d * d;
            }
        }
        const double samples = static_cast<double>(names.size() * frameSize / 3);
        for (int channel = 0; channel < 3; ++channel) {
            const double mse = std::max(squares[channel] / samples, 1e-10);
            const double psnr = 10.0 * std::log10(255.0 * 255.0 / mse);
            std::printf("%s decoded as %s, %s range: %c PSNR %.1f dB\n", c.size, matrix.c_str(),
                        range.c_str(), "RGB"[channel], psnr);
            EXPECT_GE(psnr, kLeastPsnr) << "channel "
                                        << "RGB"[channel] << " decoded as " << matrix;
        }
        for (const char* name : {"show.mp4", "frames", "decoded.rgb"}) fs::remove_all(dir / name);
    }
}

TEST_F(CaptureRun, ContactSheetHasACellPerScene) {
    ASSERT_EQ(run("--contact-sheet sheet.png"), 0) << err;
    png_image image;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(readPng(dir / "sheet.png", image, pixels));
    EXPECT_EQ(image.width, 8u + 4 * 408);   // four columns of half-size frames
    EXPECT_EQ(image.height, 8u + 3 * 332);  // three rows, the last with three cells
}

// Failures say why, and leave nothing under the output's name or a temporary one.
TEST_F(CaptureRun, FailuresExplainThemselvesAndLeaveNothingBehind) {
    // Encoders that refuse, that take every frame and write nothing, and that crash.
    auto fakeFfmpeg = [&](const char* name, const char* script) {
        fs::create_directories(dir / "bin" / name);
        std::ofstream(dir / "bin" / name / "ffmpeg") << "#!/bin/sh\n" << script << "\n";
        fs::permissions(dir / "bin" / name / "ffmpeg", fs::perms::owner_all);
        return "PATH=" + (dir / "bin" / name).string() + ":/usr/bin:/bin";
    };
    const std::string plainPath = fakeFfmpeg("refuses", "echo 'encoder refused' >&2; exit 3");
    const std::string silentPath = fakeFfmpeg("silent", "cat >/dev/null; exit 0");
    const std::string crashingPath = fakeFfmpeg("crashes", "kill -SEGV $$");
    std::ofstream(dir / "taken") << "a file";
    const struct {
        const char* args;
        std::string env;
        int status;
        const char* says;
    } cases[] = {
        {"--video show.mp4 --frames 30", "PATH=/nonexistent", 1, "ffmpeg is not in PATH"},
        {"--video show.mp4 --frames 30", plainPath, 1, "encoder refused"},
        {"--video show.mp4 --frames 30", silentPath, 1, "wrote nothing for show.mp4"},
        {"--video show.mp4 --frames 30", crashingPath, 1, "ffmpeg was killed by SIGSEGV"},
        {"--video missing/show.mp4 --frames 3", "", 1, "cannot write missing/show.mp4"},
        {"--out taken --frames 3", "", 1, "taken exists and is not a directory"},
        {"--out frames --from 500", "", 2, "--from 500 is past the end of the show"},
        {"--out frames --from 1e300", "", 2, "--from 1e+300 is past the end of the show"},
        {"--out frames --from 9.3e15", "", 2, "--from 9.3e+15 is past the end of the show"},
        {"--out frames --from inf", "", 2, "--from wants seconds"},
        {"--out frames --from 1:60", "", 2, "--from wants seconds"},
        {"--out frames --frames 9000", "", 2, "--frames 9000 from frame 1 runs past the end"},
        {"--out frames --from 138 --frames 100", "", 2, "runs past the end of the show"},
        {"--out frames --seconds nan", "", 2, "--seconds wants seconds"},
        {"--out frames --seconds 1 --frames 2", "", 2, "not both"},
        {"--out frames --fps 0", "", 2, "--fps wants 1 to 1000"},
        {"--frames 3", "", 2, "nothing to do"},
        {"--out", "", 2, "needs a value"},
        {"--out frames --size 800", "", 2, "--size wants WIDTHxHEIGHT"},
        {"--out frames --size 8x6", "", 2, "--size wants WIDTHxHEIGHT"},
        {"--out frames --size 8192x8192", "", 2, "7680x4320 pixels at most"},
        {"--video show.mp4 --size 1001x600", "", 2, "--video wants an even width and height"},
        {"--contact-sheet sheet.png --size 1600x1200", "", 2, "frames of 800x600"},
        {"--contact-sheet sheet.png --from 30", "", 2, "--from is not for --contact-sheet"},
        {"--seconds 2 --icons icons", "", 2, "--seconds is not for --contact-sheet"},
        {"--icons icons --jobs 4", "", 2, "--jobs is not for"},
        {"--contact-sheet sheet.png --full-run-up", "", 2, "--full-run-up is not for"},
        {"--out frames --startup", "", 2, "--startup goes with --bench"},
        {"--out frames --frames 2147483648", "", 2,
         "--frames wants a whole number from 1 to 100000000, not '2147483648'"},
        {"--out frames --jobs 99999999999999999999", "", 2,
         "--jobs wants a whole number from 1 to 1000000, not '99999999999999999999'"},
        {"--out frames --jobs 2.5", "", 2, "--jobs wants a whole number from 1 to 1000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.args, c.env), c.status) << c.args << ": " << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.args << ": " << err;
        EXPECT_EQ(leftovers(), (std::vector<std::string>{"bin", "taken"})) << c.args;
    }
}

// The start-up figures alone: each key once, each a number, and nothing of the scenes after them;
// a picture that is missing stops the start-up with its name, before any figure of it.
TEST_F(CaptureRun, StartupBenchGivesItsFiguresOrTheFirstBadPicture) {
    auto figuresOf = [](const std::string& text) {
        std::map<std::string, std::vector<std::string>> figures;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            const size_t colon = line.find(": ");
            if (colon != std::string::npos)
                figures[line.substr(0, colon)].push_back(line.substr(colon + 2));
        }
        return figures;
    };
    ASSERT_EQ(run("--bench --startup"), 0) << err;
    auto figures = figuresOf(readText(dir / "out.txt"));
    EXPECT_EQ(figures["startup_files"], std::vector<std::string>{"23/23"});
    for (const char* key : {"startup_rounds", "startup_ms", "startup_floor_ms", "startup_ratio"}) {
        ASSERT_EQ(figures[key].size(), 1u) << key;
        char* end = nullptr;
        const double value = std::strtod(figures[key][0].c_str(), &end);
        EXPECT_TRUE(*end == '\0' && value > 0) << key << ": '" << figures[key][0] << "'";
    }
    EXPECT_EQ(figures.count("fill_rate_mfragments_per_s"), 0u) << "went on to the scenes";

    fs::remove(dir / "data" / "man2.jpg");
    EXPECT_EQ(run("--bench --startup"), 1);
    EXPECT_NE(err.find("./data lacks man2.jpg"), std::string::npos) << err;
    figures = figuresOf(readText(dir / "out.txt"));
    EXPECT_EQ(figures["startup_files"], std::vector<std::string>{"22/23"});
    EXPECT_EQ(figures.count("startup_ms"), 0u);
}

// --seconds past the end means to the end, and --jobs beyond what the machine holds is cut down
// with a line saying so; the capture itself goes on.
TEST_F(CaptureRun, LongSecondsRunToTheEndAndTooManyJobsAreCut) {
    ShowPlan plan;
    planShow(1, kDefaultSoundFormat, plan);  // the binary's plan: no soundtrack here
    ASSERT_EQ(run("--out frames --fps 1 --from 130 --seconds 1e16 --jobs 100000"), 0) << err;
    EXPECT_NE(err.find("--jobs 100000: using "), std::string::npos) << err;
    const std::vector<std::string> names = sortedNames(dir / "frames");
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "000131.png");  // frame 131 shows the show at 130 s
    char lastName[16];
    std::snprintf(lastName, sizeof lastName, "%06d.png", plan.lastFrame);
    EXPECT_EQ(names.back(), lastName);
    EXPECT_EQ(names.size(), static_cast<size_t>(plan.lastFrame - 130));
}

// Whether a running capture has got as far as a case wants before it is signalled.
static bool reached(const fs::path& dir, const std::string& what) {
    if (what == "bench") {
        std::ifstream out(dir / "out.txt");
        const std::string text((std::istreambuf_iterator<char>(out)),
                               std::istreambuf_iterator<char>());
        return text.find("startup_files:") != std::string::npos;
    }
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(dir, ignored)) {
        const std::string path = entry.path().string();
        if (path.find(".demo-capture-partial-") == std::string::npos) continue;
        // "partial": the staged output exists; "frame": something was written into it.
        if (what == "partial") return true;
        if (entry.is_regular_file(ignored) && entry.file_size(ignored) > 0) return true;
    }
    return false;
}

// The binary in dir with args, in a process group of its own (its id), stdout and stderr to
// out.txt and err.txt; so that any process it leaves shows.
static pid_t startInGroup(const fs::path& binary, const fs::path& dir,
                          const std::vector<std::string>& args) {
    std::fflush(stdout);  // or the child's freopen writes out what the test has buffered
    const pid_t capture = fork();
    if (capture == 0) {
        setpgid(0, 0);
        if (chdir(dir.c_str()) != 0) _exit(127);
        if (!freopen("out.txt", "w", stdout) || !freopen("err.txt", "w", stderr)) _exit(127);
        std::vector<char*> argv = {const_cast<char*>(binary.c_str())};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    if (capture > 0) setpgid(capture, capture);  // either call wins; both make the same group
    return capture;
}

// Waits (30 s at most) until the capture has got as far as `what`; fails if it ends first.
static void waitUntilUnderWay(pid_t capture, const fs::path& dir, const std::string& what) {
    int status = 0;
    bool gone = false;
    for (int i = 0;
         i < 600 && !(gone = waitpid(capture, &status, WNOHANG) == capture) && !reached(dir, what);
         ++i)
        usleep(50000);
    std::ifstream err(dir / "err.txt");
    ASSERT_FALSE(gone) << "it ended before the signal: " << err.rdbuf();
    ASSERT_TRUE(reached(dir, what)) << "not under way after 30 s";
}

// SIGINT, SIGTERM and SIGHUP, to the capture alone or to its whole process group as Ctrl-C sends
// it, stop every mode: exit 128 + signal, one line, no process of the group left, nothing
// written. The binary runs in a process group of its own, so that any process it leaves shows.
TEST_F(CaptureRun, StopSignalsEndEveryModeCleanly) {
    makeSoundtrack(60.0);
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const struct {
        std::vector<std::string> args;
        const char* waitFor;
        int signal;
        bool toGroup;
    } cases[] = {
        {{"--out", "frames"}, "frame", SIGINT, false},
        {{"--out", "frames"}, "frame", SIGTERM, false},
        {{"--out", "frames"}, "frame", SIGHUP, false},
        {{"--video", "show.mp4"}, "frame", SIGINT, true},
        {{"--video", "show.mp4"}, "frame", SIGTERM, false},
        {{"--out", "frames", "--jobs", "3"}, "frame", SIGINT, true},
        {{"--out", "frames", "--jobs", "3"}, "frame", SIGTERM, false},
        {{"--video", "show.mp4", "--jobs", "2"}, "frame", SIGHUP, false},
        {{"--contact-sheet", "sheet.png"}, "partial", SIGINT, false},
        {{"--bench", "--frames", "600"}, "bench", SIGTERM, false},
    };
    for (const auto& c : cases) {
        std::string label = c.args[0] + (c.args.size() > 2 ? " " + c.args[2] : "") + ", " +
                            strsignal(c.signal) + (c.toGroup ? " to the group" : "");
        SCOPED_TRACE(label);
        const pid_t capture = startInGroup(binary, dir, c.args);
        ASSERT_GE(capture, 0);
        int status = 0;
        auto ended = [&] { return waitpid(capture, &status, WNOHANG) == capture; };
        bool gone = false;
        ASSERT_NO_FATAL_FAILURE(waitUntilUnderWay(capture, dir, c.waitFor));
        const auto sent = std::chrono::steady_clock::now();
        kill(c.toGroup ? -capture : capture, c.signal);
        // A generous bound that only catches a stop that never comes; the time is printed.
        for (int i = 0; i < 1000 && !(gone = ended()); ++i) usleep(10000);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
        if (!gone) {
            kill(-capture, SIGKILL);
            waitpid(capture, &status, 0);
        }
        ASSERT_TRUE(gone) << "still running 10 s after the signal";
        std::printf("%s: stopped in %.3f s\n", label.c_str(), seconds);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal);
        const std::string name = std::string("SIG") + sigabbrev_np(c.signal);
        // Before the message, a capture cut to fewer jobs than asked for (by the memory) says
        // how many it runs, and a slow machine may have shown a progress line; each ends in a
        // newline.
        std::string said = readText(dir / "err.txt");
        const size_t lineStart = said.rfind('\n', said.empty() ? 0 : said.size() - 2);
        std::string before = lineStart == std::string::npos ? "" : said.substr(0, lineStart + 1);
        if (lineStart != std::string::npos) said.erase(0, lineStart + 1);
        EXPECT_EQ(said, "demo-capture: interrupted by " + name + "; nothing was written\n");
        if (c.args.size() == 4 && c.args[2] == "--jobs" &&
            before.rfind("demo-capture: --jobs " + c.args[3] + ": using ", 0) == 0)
            before.erase(0, before.find('\n') + 1);
        EXPECT_TRUE(before.empty() || before.rfind("\rframe ", 0) == 0) << before;
        // Every job is reaped by the capture before it exits. In a sanitizer build a job stopped
        // by SIGKILL during its leak check leaves the checker's tracer, a task of its own that
        // dies by its parent-death signal a moment later: orphans come to this process, which
        // reaps them, and only a process still there after a bound that only catches one that
        // stays is left.
        bool groupGone = false;
        for (int i = 0; i < 300 && !groupGone; ++i) {
            while (waitpid(-1, nullptr, WNOHANG) > 0) {
            }
            errno = 0;
            groupGone = kill(-capture, 0) == -1 && errno == ESRCH;
            if (!groupGone) usleep(10000);
        }
        EXPECT_TRUE(groupGone) << "a process of the capture is left 3 s after it ended";
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
        kill(-capture, SIGKILL);  // whatever a failed case left, before the next case
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// A capture killed outright runs no handler: its jobs, ffmpeg and the bench's processes must end
// by themselves (the test reaps them as their subreaper, so that an orphan that lingers shows),
// and the next run in the folder removes the temporary it left, not one whose owner still runs.
TEST_F(CaptureRun, ChildrenDieWithAKilledParentAndTheNextRunClearsUp) {
    makeSoundtrack(60.0);
    const struct {
        std::vector<std::string> args;
        const char* waitFor;
        const char* next;  // a run in the same folder after it; null: nothing left in the folder
    } cases[] = {
        {{"--out", "frames", "--jobs", "3"}, "frame", "--out frames --frames 1"},
        {{"--video", "show.mp4"}, "frame", "--video show.mp4 --frames 1"},
        {{"--video", "show.mp4", "--jobs", "2"}, "frame", "--video show.mp4 --frames 1"},
        {{"--bench", "--frames", "600"}, "bench", nullptr},
    };
    // A temporary of this test process's own, which runs: it must stay.
    const std::string live = ".demo-capture-partial-" + processMark() + "-abcdef";
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 2 ? " " + c.args[2] : ""));
        const pid_t capture = startInGroup(binary, dir, c.args);
        ASSERT_GE(capture, 0);
        ASSERT_NO_FATAL_FAILURE(waitUntilUnderWay(capture, dir, c.waitFor));
        kill(capture, SIGKILL);
        waitpid(capture, nullptr, 0);
        // A generous bound that only catches a child that never goes.
        bool left = true;
        for (int i = 0; i < 1000 && left; ++i) {
            while (waitpid(-capture, nullptr, WNOHANG) > 0) {
            }
            left = kill(-capture, 0) == 0;
            if (left) usleep(10000);
        }
        EXPECT_FALSE(left) << "a process of the capture outlived it by 10 s";
        kill(-capture, SIGKILL);
        while (waitpid(-capture, nullptr, 0) > 0) {
        }
        if (c.next) {
            std::ofstream(dir / live) << "in use";
            ASSERT_EQ(run(c.next), 0) << err;
            EXPECT_NE(err.find("removed .demo-capture-partial-"), std::string::npos) << err;
            EXPECT_NE(err.find(", left by a run that was killed"), std::string::npos) << err;
            std::vector<std::string> expected = {live, c.args[1]};
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(leftovers(), expected);
        }
        for (const std::string& name : leftovers()) fs::remove_all(dir / name);
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// Everything a run will write into an existing directory is checked before the first frame: a
// name taken by a directory stops it with the directory as it was. A finished run replaces only
// the frames it wrote.
TEST_F(CaptureRun, AnExistingDirectoryIsCheckedWholeFirstAndKeepsItsOtherFiles) {
    fs::create_directories(dir / "D" / "000030.png");
    std::ofstream(dir / "D" / "notes.txt") << "mine";
    EXPECT_EQ(run("--out D --seconds 1"), 1) << err;
    EXPECT_NE(err.find("cannot write D/000030.png: it is a directory; nothing was written"),
              std::string::npos)
        << err;
    EXPECT_EQ(sortedNames(dir / "D"), (std::vector<std::string>{"000030.png", "notes.txt"}));
    EXPECT_EQ(leftovers(), std::vector<std::string>{"D"});

    fs::remove(dir / "D" / "000030.png");
    std::ofstream(dir / "D" / "000001.png") << "old";
    ASSERT_EQ(run("--out D --frames 2"), 0) << err;
    EXPECT_EQ(sortedNames(dir / "D"),
              (std::vector<std::string>{"000001.png", "000002.png", "notes.txt"}));
    EXPECT_NE(readText(dir / "D" / "000001.png"), "old");
    EXPECT_EQ(readText(dir / "D" / "notes.txt"), "mine");
}

// Whether err says `line` before the first progress line, that is before any frame was drawn.
static bool saidFirst(const std::string& err, const std::string& line) {
    const size_t at = err.find(line);
    return at != std::string::npos && at < err.find("frame ");
}

// Names as long as the filesystem takes; a file named through a link is written through it,
// its target replaced and the link kept; replacing a file is said as the run starts, a new one
// is not.
TEST_F(CaptureRun, LongNamesAndLinkedOutputsAreWrittenWhereTheyPoint) {
    const std::string longFile = std::string(251, 'v') + ".mp4";
    const std::string longDir(255, 'd');
    ASSERT_EQ(run("--video " + longFile + " --frames 2"), 0) << err;
    EXPECT_EQ(err.find("replac"), std::string::npos) << err;
    ASSERT_EQ(run("--out " + longDir + " --frames 2"), 0) << err;
    EXPECT_EQ(sortedNames(dir / longDir), (std::vector<std::string>{"000001.png", "000002.png"}));
    ASSERT_EQ(run("--video " + longFile + " --frames 2"), 0) << err;
    EXPECT_TRUE(saidFirst(err, "demo-capture: replacing " + longFile + " once")) << err;

    fs::create_directory(dir / "real");
    std::ofstream(dir / "real" / "show.mp4") << "junk";
    std::ofstream(dir / "real" / "sheet.png") << "junk";
    fs::permissions(dir / "real" / "show.mp4", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("real/show.mp4", dir / "show-link.mp4");
    fs::create_symlink(dir / "real" / "sheet.png", dir / "sheet-link.png");
    ASSERT_EQ(run("--video show-link.mp4 --frames 2"), 0) << err;
    EXPECT_TRUE(saidFirst(err, "replacing show-link.mp4 (the file its link names, real/show.mp4)"))
        << err;
    ASSERT_EQ(run("--contact-sheet sheet-link.png"), 0) << err;
    for (const char* link : {"show-link.mp4", "sheet-link.png"}) {
        EXPECT_TRUE(fs::is_symlink(dir / link)) << link << " was replaced instead of its target";
    }
    EXPECT_GT(fs::file_size(dir / "real" / "show.mp4"), 1000u);
    EXPECT_EQ(fs::status(dir / "real" / "show.mp4").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    png_image image;
    std::vector<uint8_t> pixels;
    EXPECT_TRUE(readPng(dir / "real" / "sheet.png", image, pixels));
    EXPECT_EQ(sortedNames(dir / "real"), (std::vector<std::string>{"sheet.png", "show.mp4"}));
}

// What stops a capture only at the end is found before the first frame: a name longer than the
// filesystem takes, for each mode; the span is long enough that drawing it first would show.
TEST_F(CaptureRun, ANameTooLongIsRefusedBeforeTheFirstFrame) {
    fs::create_directory(dir / "long");
    const std::string name(256, 'e');
    for (const std::string& args :
         {"--out long/" + name + " --from 130",
          "--video long/" + name.substr(4) + ".mp4 --from 130",
          "--contact-sheet long/" + name.substr(4) + ".png", "--icons long/" + name}) {
        const std::string label = args.substr(0, args.find(' ') + 8);
        EXPECT_EQ(run(args), 1) << label << ": " << err;
        EXPECT_TRUE(saidFirst(err, ": File name too long\n")) << label << ": " << err;
        EXPECT_EQ(sortedNames(dir / "long"), std::vector<std::string>{}) << label;
    }
}

// -n keeps every output that exists, and says so before the first frame: a file, the file a link
// names, a frame or an icon of a directory. A directory that holds none of the names is written.
TEST_F(CaptureRun, NoClobberRefusesAnOutputThatExistsAtOnce) {
    fs::create_directories(dir / "D");
    fs::create_directories(dir / "icons");
    for (const char* file : {"show.mp4", "sheet.png", "D/000131.png", "icons/64x64.png"})
        std::ofstream(dir / file) << "mine";
    fs::create_symlink("sheet.png", dir / "sheet-link.png");
    const struct {
        std::string args;
        std::string says;
    } cases[] = {
        {"-n --video show.mp4 --from 130", "show.mp4 exists; --no-clobber keeps it"},
        {"--no-clobber --contact-sheet sheet-link.png",
         "sheet-link.png (the file its link names, sheet.png) exists"},
        {"-n --out D --from 2 --frames 12",
         "D/000131.png exists; --no-clobber keeps them: nothing was written"},
        {"--icons icons --no-clobber", "icons/64x64.png exists"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.args), 1) << c.args << ": " << err;
        EXPECT_TRUE(saidFirst(err, c.says)) << c.args << ": " << err;
    }
    for (const char* file : {"show.mp4", "sheet.png", "D/000131.png", "icons/64x64.png"})
        EXPECT_EQ(readText(dir / file), "mine") << file;
    EXPECT_EQ(sortedNames(dir / "D"), std::vector<std::string>{"000131.png"});
    ASSERT_EQ(run("-n --out D --frames 1"), 0) << err;
    EXPECT_EQ(sortedNames(dir / "D"), (std::vector<std::string>{"000001.png", "000131.png"}));
    // Without it, what is replaced is said first.
    ASSERT_EQ(run("--out D --from 2.15 --frames 2"), 0) << err;
    EXPECT_TRUE(saidFirst(err,
                          "D holds 1 of the 2 files this run writes (D/000131.png): they are "
                          "replaced once it is complete"))
        << err;
}

// Two captures into one new directory at once: the one that finishes second finds the
// directory made by the first, and its frames join it rather than being lost. The second is held
// (SIGSTOP) while the first runs from start to end.
TEST_F(CaptureRun, TwoCapturesIntoOneNewDirectoryKeepBothTheirFrames) {
    // Long enough that it is still drawing once it is held.
    const pid_t second =
        startInGroup(binary, dir, {"--out", "D", "--from", "1", "--frames", "240"});
    ASSERT_GE(second, 0);
    ASSERT_NO_FATAL_FAILURE(waitUntilUnderWay(second, dir, "frame"));
    kill(second, SIGSTOP);
    const std::string first =
        "cd '" + dir.string() + "' && '" + binary.string() + "' --out D --frames 2 2>first.txt";
    const int firstStatus = std::system(first.c_str());
    kill(second, SIGCONT);
    int status = 0;
    ASSERT_EQ(waitpid(second, &status, 0), second);
    EXPECT_EQ(firstStatus, 0) << readText(dir / "first.txt");
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << readText(dir / "err.txt");
    EXPECT_NE(readText(dir / "err.txt").find("D was made by another run meanwhile"),
              std::string::npos)
        << readText(dir / "err.txt");
    std::vector<std::string> frames = {"000001.png", "000002.png"};
    for (int frame = 61; frame <= 300; ++frame) {
        char name[16];
        std::snprintf(name, sizeof name, "%06d.png", frame);
        frames.push_back(name);
    }
    EXPECT_EQ(sortedNames(dir / "D"), frames);
    for (const std::string& name : leftovers())
        EXPECT_EQ(name.find(".demo-capture-partial-"), std::string::npos) << name;
}

// Frames are made on the filesystem they go to, so that a mount point or a link to another
// filesystem is written without a copy at the end, and one that cannot be written is refused
// before the first frame. Mounts a tmpfs for each, so it runs as root only.
TEST_F(CaptureRun, FramesAreMadeOnTheirDestinationsFilesystem) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
    struct Mounts {
        std::vector<fs::path> points;
        ~Mounts() {
            for (const fs::path& point : points) umount2(point.c_str(), MNT_DETACH);
        }
    } mounts;
    // "full" holds a few seconds of video: a span of ten fills it a quarter of the way in.
    for (const char* name : {"mnt", "other", "ro", "full"}) {
        fs::create_directory(dir / name);
        const bool readOnly = std::string(name) == "ro";
        const char* size = std::string(name) == "full" ? "size=256k" : "size=64m";
        if (mount("tmpfs", (dir / name).c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, size) != 0)
            GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
        mounts.points.push_back(dir / name);
    }
    std::ofstream(dir / "full" / "show.mp4") << "old";
    fs::create_symlink("other", dir / "link");
    const std::vector<std::string> frames = {"000001.png", "000002.png"};
    const struct {
        const char* args;
        int status;
        const char* says;
        const char* folder;
        std::vector<std::string> holds;
    } cases[] = {
        {"--out mnt --frames 2", 0, "", "mnt", frames},
        {"--out link --frames 2", 0, "", "other", frames},
        {"--out ro --frames 2", 1, "cannot write into ro: Read-only file system", "ro", {}},
        {"--video ro/show.mp4 --frames 2",
         1,
         "cannot write ro/show.mp4: Read-only file system",
         "ro",
         {}},
        {"--video full/show.mp4 --from 20 --seconds 10",
         1,
         "No space left on device",
         "full",
         {"show.mp4"}},
        {"--video full/show.mp4 --from 20 --seconds 10 --jobs 2",
         1,
         "No space left on device",
         "full",
         {"show.mp4"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.args), c.status) << c.args << ": " << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.args << ": " << err;
        EXPECT_EQ(sortedNames(dir / c.folder), c.holds) << c.args;
        EXPECT_EQ(leftovers(), (std::vector<std::string>{"full", "link", "mnt", "other", "ro"}))
            << c.args;
        // A full disk stops the capture the moment the encoder fails, long before the span's end
        // (frames 1201-1800), and the file it was to replace stays as it was.
        if (std::string(c.folder) == "full") {
            const size_t at = err.find("; stopped at frame ");
            ASSERT_NE(at, std::string::npos) << c.args << ": " << err;
            EXPECT_LT(std::atoi(err.c_str() + at + 19), 1700) << c.args << ": " << err;
            EXPECT_EQ(readText(dir / "full" / "show.mp4"), "old");
        }
    }
}

// The pids of a process's children whose command line holds `word`.
static std::vector<pid_t> childrenWith(pid_t parent, const std::string& word) {
    std::ifstream list("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                       "/children");
    std::vector<pid_t> found;
    for (pid_t child; list >> child;) {
        std::ifstream cmdline("/proc/" + std::to_string(child) + "/cmdline");
        std::string text((std::istreambuf_iterator<char>(cmdline)),
                         std::istreambuf_iterator<char>());
        std::replace(text.begin(), text.end(), '\0', ' ');
        if (text.find(word) != std::string::npos) found.push_back(child);
    }
    return found;
}

// A job that dies is named with its frames and how it ended; the capture fails and leaves
// nothing.
TEST_F(CaptureRun, AFailedJobIsNamedWithItsFramesAndItsEnd) {
    const struct {
        std::vector<std::string> args;
    } cases[] = {
        {{"--out", "frames", "--from", "10", "--seconds", "60", "--jobs", "2"}},
        {{"--video", "show.mp4", "--from", "10", "--seconds", "60", "--jobs", "2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const pid_t capture = startInGroup(binary, dir, c.args);
        ASSERT_GE(capture, 0);
        ASSERT_NO_FATAL_FAILURE(waitUntilUnderWay(capture, dir, "frame"));
        const std::vector<pid_t> second = childrenWith(capture, " job=1 ");
        ASSERT_EQ(second.size(), 1u);
        kill(second[0], SIGKILL);
        int status = 0;
        for (int i = 0; i < 1000 && waitpid(capture, &status, WNOHANG) != capture; ++i)
            usleep(10000);
        kill(-capture, SIGKILL);
        while (waitpid(-capture, nullptr, 0) > 0) {
        }
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 1);
        const std::string said = readText(dir / "err.txt");
        EXPECT_NE(said.find("job 2 of 2 (frames 605-608, 613-616, ..., "), std::string::npos)
            << said;
        EXPECT_NE(said.find(") was killed by SIGKILL\n"), std::string::npos) << said;
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
    }
}

// The memory a job is budgeted grows with the frame's size, to at least what one process was
// measured to peak at over whole runs (148 MiB at 800x600, 837 MiB at 7680x4320), and a video's
// encoder is budgeted beside them (4618 MiB at 7680x4320, x264's threads bounded; 2184 MiB was
// all that 8 frames showed), so that jobs of large frames are cut to what the memory holds.
TEST_F(CaptureRun, JobsAreBudgetedByTheirFrameSize) {
    const struct {
        const char* args;
        const char* size;
        int jobAtLeastMb, encoderAtLeastMb;  // 0: no encoder
    } cases[] = {
        {"--out f", "800x600", 148, 0},
        {"--out f", "7680x4320", 837, 0},
        {"--video f.mp4", "7680x4320", 837, 4618},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.args) + " " + c.size);
        ASSERT_EQ(run(std::string(c.args) + " --frames 1 --jobs 1000000 --size " + c.size), 0)
            << err;
        const std::string at = std::string(" MiB at ") + c.size;
        const size_t end = err.find(at);
        ASSERT_NE(end, std::string::npos) << err;
        const size_t of = err.rfind(" jobs of ", end);
        ASSERT_NE(of, std::string::npos) << err;
        EXPECT_GE(std::atoi(err.c_str() + of + 9), c.jobAtLeastMb) << err;
        const size_t encoder = err.find("beside the encoder's ", end);
        if (c.encoderAtLeastMb == 0) {
            EXPECT_EQ(encoder, std::string::npos) << err;
        } else {
            ASSERT_NE(encoder, std::string::npos) << err;
            EXPECT_GE(std::atoi(err.c_str() + encoder + 21), c.encoderAtLeastMb) << err;
        }
        fs::remove_all(dir / "f");
        fs::remove_all(dir / "f.mp4");
    }
}
