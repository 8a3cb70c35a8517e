// demo-capture: runs the show on a virtual clock, frame-exact, and writes PNG frames, an MP4 with
// the soundtrack, or a contact sheet; or measures it. Reads data/ under the working directory, or
// else the kit installed with it; the outputs are made relative to the working directory.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "assets/data_dir.h"
#include "platform/processors.h"
#include "platform/system_texts.h"
#include "shell/command_line.h"
#include "shell/show_run.h"
#include "shell/show_time.h"
#include "tools/capture/bench.h"
#include "tools/capture/capture.h"
#include "tools/capture/jobs.h"
#include "tools/capture/memory_budget.h"
#include "tools/capture/stop_signal.h"

// Turns the command line into one CaptureRequest plus the global frameWidth and frameHeight, then
// hands them to the runner of the chosen mode, whose result is the exit status. Stop signals are
// caught first, and a copy started with kChildOption leaves for runAsChild before any option is
// parsed. The loop in main checks each value on its own; the rules between options wait until it
// ends, since options come in any order. The frame size has to be settled before fitJobs, which
// budgets memory from it, and the job count before the runner starts.
static const char kUsage[] =
    "usage: demo-capture MODE [--size WxH] [--fps N] [--from S] [--seconds S | --frames N]\n"
    "                         [--jobs N] [--full-run-up] [-n]\n"
    "modes:\n"
    "  --out DIR              PNG frames DIR/000001.png ... (frame numbers of the show);\n"
    "                         an existing DIR keeps its other files\n"
    "  --video FILE.mp4       H.264 (yuv420p) with the soundtrack cut to the same span\n"
    "  --contact-sheet FILE   one frame from the middle of each scene's first appearance\n"
    "  --icons DIR            the program's icon, DIR/48x48.png ... DIR/256x256.png\n"
    "  --moments FILE         the run-up's saved moments, a second apart, from which every\n"
    "                         move of the show runs on (the build puts data/moments.bin\n"
    "                         in the kit)\n"
    "  --bench                timings as 'key: value' lines on stdout\n"
    "options:\n"
    "  --size WxH    frames of W x H pixels (default 800x600): the show scaled by one factor\n"
    "                to fill the height or the width, centred, black around it (1920x1080,\n"
    "                3840x2160 for video); not for --contact-sheet, --icons\n"
    "  --fps N       frames per second of the virtual clock (default 60)\n"
    "  --from S      write from S into the show on: seconds (72.5) or minutes and seconds\n"
    "                (1:12); the frames before still run, carrying its state forward\n"
    "                without drawing\n"
    "  --full-run-up with --from: draw the frames before the span (in a 1 x 1 view) as the\n"
    "                show draws them, for a trace of its own GL calls; slower, the same frames\n"
    "  --seconds S   write S seconds (as --from: 2.5 or 1:30; default, or past the end:\n"
    "                to the end of the show)\n"
    "  --frames N    write N frames (1 to 100000000), all inside the show\n"
    "  --jobs N      share the frames among N processes (default 1; at most one per core\n"
    "                and as many as the available memory holds at the frame's size, from\n"
    "                about 270 MiB a job at 800x600 to 1205 MiB at 7680x4320, and a video's\n"
    "                encoder from 338 to 5951 MiB; fewer are used if asked more, with a line\n"
    "                saying so; a capture that one process cannot hold is refused)\n"
    "  -n, --no-clobber\n"
    "                an output that exists (FILE, or a frame or icon in DIR) is an error\n"
    "                (exit status 1) before the first frame, instead of being replaced\n"
    "  --startup     with --bench: the start-up figures alone\n"
    "  --help        this text\n"
    "  --version     the program's version\n";

// The result is main's exit status, so a bad option ends the program with a plain return of this
// call, before anything is drawn.
static int usageError(const std::string& message) {
    return reportUsageError("demo-capture", message);
}

// A whole number from 1 to most, or a usage message that gives the range.
static bool wholeCount(const std::string& arg, double number, double most, int& count,
                       std::string& error) {
    // The range is tested on the double, before the cast, because converting a value such as 1e300
    // to int is undefined. The floor test turns away 2.5. On failure count keeps its old value.
    if (number == std::floor(number) && number >= 1 && number <= most) {
        count = static_cast<int>(number);
        return true;
    }
    char text[120];
    // %.0f writes the limit in full, 100000000 rather than 1e+08.
    std::snprintf(text, sizeof text, "%s wants a whole number from 1 to %.0f", arg.c_str(), most);
    error = text;
    return false;
}

// Both limits lie well below the largest 32-bit int, so the cast in wholeCount cannot overflow.
constexpr double kMaxFrames = 1e8;
constexpr double kMaxJobs = 1e6;
constexpr int kMinSide = 16;
constexpr int kMaxSide = 8192;
// The side limit alone would let 8192x8192 through, 67108864 pixels against the 33177600 allowed
// here; 8192x4050 just fits, 8192x4320 does not.
constexpr int64_t kMaxPixels = 7680 * 4320;  // 8K: each frame in flight is W x H x 3 bytes

// "WxH" in whole pixels.
static bool parseSize(const char* text, int& width, int& height) {
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old error would otherwise refuse a
    // good size. The check after the width proves it is still 0 for the height.
    errno = 0;
    const long w = std::strtol(text, &end, 10);
    // For "1920x1080" end stops at the 'x'. No digits at all leaves end at text, which refuses
    // "x600".
    if (end == text || *end != 'x' || errno != 0) return false;
    const char* rest = end + 1;
    const long h = std::strtol(rest, &end, 10);
    if (end == rest || *end != '\0' || errno != 0) return false;
    // The sides are bounded before they are multiplied, so w * h is at most 8192 * 8192 and fits
    // even a 32-bit long. strtol takes a minus sign; the lower bound refuses what it gives.
    if (w < kMinSide || h < kMinSide || w > kMaxSide || h > kMaxSide || w * h > kMaxPixels) {
        return false;
    }
    // Written only once the whole text is accepted: callers pass the globals themselves, and a
    // refused size leaves them as they were.
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// The whole text has to be a finite number. value is written even when the answer is false: "1:12"
// stops at the colon with 1 in it, so use value only after true.
static bool parseNumber(const char* text, double& value) {
    // strtod reads nothing from an empty text and leaves end on its '\0', which would pass the
    // check below as a 0.
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    // strtod also accepts "inf" and "nan", which the range tests in main are not written for;
    // isfinite turns them away here.
    return errno == 0 && *end == '\0' && std::isfinite(value);
}

// A copy that another demo-capture started for a job or a fresh process of the bench.
static int runAsChild(int argc, char** argv) {
    keepStopsQuiet();
    ChildArgs args;
    std::string error;
    if (!readChildArgs(argc, argv, args, error)) {
        std::fprintf(stderr, "demo-capture: %s\n", error.c_str());
        return 2;
    }
    // The size is set here for both kinds of copy, since runJob does not read it from its
    // arguments and the frame's dimensions are globals of each process.
    const auto given = args.values.find("size");
    if (given == args.values.end() || !parseSize(given->second.c_str(), frameWidth, frameHeight)) {
        std::fprintf(stderr, "demo-capture: %s %s wants size=WxH\n", kChildOption,
                     args.kind.c_str());
        return 2;
    }
    // Every kind other than "job" goes to the bench.
    return args.kind == "job" ? runJob(args) : runBenchChild(args);
}

int main(int argc, char** argv) {
    catchStopSignals();
    // Recognised only as the first argument; anywhere else the loop below refuses it as unknown.
    if (argc > 1 && std::strcmp(argv[1], kChildOption) == 0) return runAsChild(argc, argv);
    enum class Mode { None, Frames, Video, Sheet, Icons, Moments, Bench } mode = Mode::None;
    // Defaults: 60 fps, from 0 s, one job. The -1 in secondsS and in frames means not given, which
    // the checks after the loop test with >= 0.
    CaptureRequest request = {false, "", 60, 0.0, -1.0, -1, 1, true, false, false};
    bool startupOnly = false;
    std::string spanOption;  // the first option given that picks frames or shares them out
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Answered on the spot: arguments after it are never looked at, while a bad one before it
        // has already ended the run.
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::fputs(kCaptureKitHelp, stdout);
            std::fputs(kCaptureOutputHelp, stdout);
            return 0;
        }
        if (arg == "--version") {
            printVersion("demo-capture");
            return 0;
        }
        const bool takesValue = arg == "--out" || arg == "--video" || arg == "--contact-sheet" ||
                                arg == "--icons" || arg == "--moments" || arg == "--fps" ||
                                arg == "--from" || arg == "--seconds" || arg == "--frames" ||
                                arg == "--jobs" || arg == "--size";
        if (arg == "--startup") {
            startupOnly = true;
            continue;
        }
        if (arg == "--full-run-up") {
            request.fullRunUp = true;
            if (spanOption.empty()) spanOption = arg;
            continue;
        }
        if (arg == "--no-clobber" || arg == "-n") {
            request.noClobber = true;
            continue;
        }
        if (arg != "--bench" && !takesValue)
            return usageError("unknown argument '" + echoed(arg) + "'");
        // The next argument is taken as the value even when it starts with a dash, so "--from -5"
        // reaches its own range message instead of being called an unknown option.
        const char* value = takesValue && i + 1 < argc ? argv[++i] : nullptr;
        if (takesValue && !value) return usageError(arg + " needs a value");
        // Handled ahead of the chain below, whose last branch would refuse "1920x1080" as not a
        // number.
        if (arg == "--size") {
            if (!parseSize(value, frameWidth, frameHeight))
                return usageError("--size wants WIDTHxHEIGHT, " + std::to_string(kMinSide) +
                                  " to " + std::to_string(kMaxSide) +
                                  " pixels a side and 7680x4320 " + "pixels at most, not '" +
                                  echoed(value) + "'");
            continue;
        }
        Mode chosen = Mode::None;
        double number = 0.0;
        if (arg == "--out") {
            chosen = Mode::Frames;
        } else if (arg == "--video") {
            chosen = Mode::Video;
        } else if (arg == "--contact-sheet") {
            chosen = Mode::Sheet;
        } else if (arg == "--icons") {
            chosen = Mode::Icons;
        } else if (arg == "--moments") {
            chosen = Mode::Moments;
        } else if (arg == "--bench") {
            chosen = Mode::Bench;
        } else if (arg == "--from" || arg == "--seconds") {
            // As demo's --from takes them: 72.5, or 1:12 as a clock shows it.
            if (!parseNumber(value, number) && !parseShowTime(value, number))
                return usageError(arg +
                                  " wants seconds (72, 72.5) or minutes and seconds (1:12), "
                                  "not '" +
                                  echoed(value) + "'");
        } else if (!parseNumber(value, number)) {
            return usageError(arg + " wants a number, not '" + echoed(value) + "'");
        }
        if (chosen != Mode::None) {
            // A second mode is refused even when it repeats the first.
            if (mode != Mode::None)
                return usageError("give one of --out, --video, --contact-sheet, --icons, --bench");
            mode = chosen;
            // --bench has no value, so its path stays empty.
            if (value) request.path = value;
            if (value && !*value) return usageError(arg + " needs a path");
            continue;
        }
        // --fps is left out because the contact sheet and the icons take request.fps; everything
        // else that gets this far would have no effect on them.
        if (spanOption.empty() && arg != "--fps") spanOption = arg;
        const bool whole = number == std::floor(number);
        if (arg == "--fps") {
            if (!whole || number < 1 || number > 1000) return usageError("--fps wants 1 to 1000");
            request.fps = static_cast<int>(number);
        } else if (arg == "--from") {
            if (number < 0) return usageError("--from wants 0 or more seconds");
            request.fromS = number;
        } else if (arg == "--seconds") {
            if (number <= 0) return usageError("--seconds wants more than 0");
            request.secondsS = number;
        } else if (arg == "--frames" || arg == "--jobs") {
            std::string error;
            // The conditional picks the field itself, so wholeCount writes straight into
            // request.frames or request.jobs.
            if (!wholeCount(arg, number, arg == "--frames" ? kMaxFrames : kMaxJobs,
                            arg == "--frames" ? request.frames : request.jobs, error))
                return usageError(error + ", not '" + echoed(value) + "'");
        }
    }
    if (request.secondsS >= 0 && request.frames >= 0)
        return usageError("give --seconds or --frames, not both");
    // Compares sizes, not whether --size was given: asking for the default size counts as not
    // sized.
    const bool sized = frameWidth != kShowWidth || frameHeight != kShowHeight;
    if (sized && (mode == Mode::Sheet || mode == Mode::Icons))
        return usageError("--contact-sheet and --icons are made of frames of 800x600");
    // These are compared with their defaults, so "--from 0" passes here, while spanOption below
    // refuses it for the sheet and the icons because it was given at all.
    if (mode == Mode::Moments &&
        (sized || request.fps != 60 || request.fromS != 0.0 || request.secondsS >= 0 ||
         request.frames >= 0 || request.jobs != 1 || request.fullRunUp))
        return usageError("--moments takes no other option but -n");
    // They pick their own frames in one process; a span or jobs would be passed over unsaid.
    if (!spanOption.empty() && (mode == Mode::Sheet || mode == Mode::Icons))
        return usageError(spanOption +
                          " is not for --contact-sheet or --icons, which pick their "
                          "own frames");
    // yuv420p keeps one colour sample for each 2 x 2 pixels.
    if (mode == Mode::Video && (frameWidth % 2 != 0 || frameHeight % 2 != 0))
        return usageError("--video wants an even width and height");
    if (startupOnly && mode != Mode::Bench) return usageError("--startup goes with --bench");
    // The jobs asked for, or fewer with a line saying why, or none when not even one process
    // fits; once the frame's size is known.
    if (mode == Mode::Frames || mode == Mode::Video || request.jobs > 1) {
        // One process is checked too, so a capture that cannot fit stops here. Example: a video at
        // 800x600 with --jobs 4, 4 cores and 1000 MiB available: encoder and feeder take about 411
        // MiB, the remaining 589 hold two jobs of 270, and request.jobs becomes 2.
        const JobsFit fit =
            fitJobs(request.jobs, mode == Mode::Video, usableProcessors(), availableMemory());
        if (!fit.why.empty()) std::fprintf(stderr, "demo-capture: %s\n", fit.why.c_str());
        if (fit.jobs == 0) return 1;
        request.jobs = fit.jobs;
    }
    std::string dataDir, noKit, passedOver;
    // Called here only for the passedOver note. A failed search does not end the run at this
    // point, and neither dataDir nor noKit is read afterwards.
    if (mode != Mode::None && findDataDir(dataDir, noKit, &passedOver) && !passedOver.empty()) {
        std::fprintf(stderr, "demo-capture: %s\n", passedOver.c_str());
    }
    switch (mode) {
        case Mode::None:
            return usageError("nothing to do");
        case Mode::Frames:
            return runCapture(request, nullptr);
        case Mode::Video:
            // The request learns that it is a video only here; until now mode alone told, which is
            // why fitJobs was given mode == Mode::Video.
            request.video = true;
            return runCapture(request, nullptr);
        case Mode::Sheet:
            return runContactSheet(request.path, request.fps, request.noClobber);
        case Mode::Icons:
            return runIcons(request.path, request.fps, request.noClobber);
        case Mode::Moments:
            // Only the path and noClobber are passed on, hence the refusal of the other options
            // above.
            return runMoments(request.path, request.noClobber);
        case Mode::Bench:
            return runBench(request, startupOnly);
    }
    return 2;
}
