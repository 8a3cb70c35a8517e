/*
 * Measures how fast the show starts, draws and is captured, setting the times against floors taken
 * under the same load. runBench is the parent: it plans the span, starts one child process per
 * measurement and prints "key: value" lines. runBenchChild is the other end: it rebuilds the plan
 * from its arguments and picks the measurement by kind. The children print lines of the same form,
 * which the parent parses back, so their keys are a contract between the two. Start-up comes first
 * and its failure ends the bench; after that, a failed child only turns the exit status. A stop
 * signal is looked for before children start and inside the frame loops.
 */
#include "tools/capture/bench.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <vector>

#include "assets/data_dir.h"
#include "assets/file_read.h"
#include "assets/meshes.h"
#include "assets/textures.h"
#include "platform/files.h"
#include "platform/offscreen.h"
#include "platform/paths.h"
#include "platform/processors.h"
#include "render/frame_state.h"
#include "tools/capture/child_args.h"
#include "tools/capture/stop_signal.h"

using Clock = std::chrono::steady_clock;

// The steady clock does not jump when the system time is set; the result keeps fractions of a
// millisecond.
static double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One read of the whole file, as the loaders do it.
static bool readBytes(const std::string& path, int64_t maxBytes,
                      std::vector<unsigned char>& bytes) {
    // The reason for a failed read is dropped, as the caller only counts or skips the file.
    std::string error;
    return readWholeFile(path.c_str(), maxBytes, bytes, error);
}

// The same files read and decoded with no GL: the mesh bytes read, the pictures to RGB.
static double startupFloorMs(int& found) {
    found = 0;
    std::vector<std::string> meshPaths, picturePaths;  // looked up before the clock starts
    // What initScene reads, in its order: the meshes, the pictures in their decode order.
    for (const MeshSetFile& file : kMeshSetFiles) meshPaths.push_back(dataPath(file.name));
    // kDecodeOrder lists slots, and kSlotFiles turns a slot into its file name.
    for (int slot : kDecodeOrder) picturePaths.push_back(dataPath(kSlotFiles[slot]));
    // Kept outside the loops so that the buffers' capacity is reused from file to file. The
    // decoder too is made before the clock starts and destroyed after it is read.
    std::vector<unsigned char> bytes, pixels;
    tjhandle decoder = tjInitDecompress();
    const Clock::time_point start = Clock::now();
    for (const std::string& path : meshPaths)
        found += readBytes(path, kMaxMeshFileBytes, bytes) ? 1 : 0;
    for (const std::string& path : picturePaths) {
        // A picture that cannot be read or decoded is left out of found, which makes benchStartup
        // fail in the end.
        if (!readBytes(path, kMaxPictureFileBytes, bytes)) continue;
        int width = 0, height = 0, subsampling = 0, colourspace = 0;
        if (tjDecompressHeader3(decoder, bytes.data(), bytes.size(), &width, &height, &subsampling,
                                &colourspace) != 0) {
            continue;
        }
        // Three bytes a pixel. The cast comes first so that the whole product is computed as
        // size_t.
        pixels.resize(static_cast<size_t>(width) * height * 3);
        // The pitch of 0 means rows packed without padding, which is the size pixels was given.
        if (tjDecompress2(decoder, bytes.data(), bytes.size(), pixels.data(), width, 0, height,
                          TJPF_RGB, 0) == 0) {
            ++found;
        }
    }
    const double ms = msSince(start);
    tjDestroy(decoder);
    return ms;
}

// Takes a copy because it sorts. {4, 1, 3} gives 3 and {1, 2, 3, 10} gives 2.5; an empty list
// gives 0, which benchScenes relies on for scenes without samples.
static double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

using Figures = std::vector<std::pair<std::string, std::string>>;

// The "key: value" lines a child printed, in its order.
static Figures readFigures(const std::string& output) {
    Figures figures;
    std::istringstream text(output);
    for (std::string line; std::getline(text, line);) {
        // Splits at the first ": ", so a value may contain another. A line without one is skipped,
        // which lets a child print other text.
        const size_t colon = line.find(": ");
        if (colon != std::string::npos)
            figures.emplace_back(line.substr(0, colon), line.substr(colon + 2));
    }
    return figures;
}

// The first match wins. A missing key gives -1, which benchStartup takes as failure; text that is
// no number gives 0.
static double figureOf(const Figures& figures, const char* key) {
    for (const auto& figure : figures) {
        if (figure.first == key) return std::atof(figure.second.c_str());
    }
    return -1.0;
}

static int printStartupFloor() {
    int found = 0;
    const double ms = startupFloorMs(found);
    // Files that failed lower the count but not the exit status; the parent judges the count.
    std::printf("files: %d\nms: %.4f\n", found, ms);
    return 0;
}

// initScene in a context of its own, as the demo's first moments run it.
static int printStartup(const ShowPlan& plan) {
    std::string error;
    // closeShow follows a failed open as well, so the message is kept in error and printed after
    // it.
    const bool ok = openShow(plan, error);
    if (ok) std::printf("ms: %.4f\n", initSceneMs);
    closeShow();
    if (!ok) std::fprintf(stderr, "demo-capture: %s\n", error.c_str());
    return ok ? 0 : 1;
}

// Start-up and its floor, each in a fresh process (first-touch page faults, the driver's first
// texture paths, as the demo meets them), taken in adjacent pairs whose order alternates, so
// that a load that comes and goes meets both alike. The ratio is the median of the pairs'.
// A first pair, not counted, brings the files into the page cache.
constexpr int kStartupRounds = 9;

// What a fresh process of the bench is started with: the kind of work, the frame's size and the
// plan's clock and sound.
static ChildArgs benchChild(const char* kind, const ShowPlan& plan) {
    // runBenchChild reads fps, rate and channels before it looks at the kind, so every child has
    // to carry them. Callers add what their kind needs on top.
    ChildArgs args;
    args.kind = kind;
    args.values = {{"size", std::to_string(frameWidth) + "x" + std::to_string(frameHeight)},
                   {"fps", std::to_string(plan.fps)},
                   {"rate", std::to_string(plan.sound.rate)},
                   {"channels", std::to_string(plan.sound.channels)}};
    return args;
}

// Prints its figures through the two callbacks. True means that all the pairs ran and that the
// floor found all 23 files.
template <typename Add, typename AddFigure>
static bool benchStartup(const ShowPlan& plan, Add add, AddFigure addFigure) {
    std::vector<double> startups, floors, ratios;
    int found = 0;
    // Round 0 is the uncounted pair, hence <=: ten rounds, twenty processes, nine samples.
    for (int round = 0; round <= kStartupRounds && !stopSignal(); ++round) {
        double ms[2] = {0.0, 0.0};  // start-up, floor
        for (int k = 0; k < 2; ++k) {
            // Even rounds run the floor first and odd rounds the start-up. In round 1, k = 0
            // compares true with false, giving the start-up, and k = 1 gives the floor.
            const bool floorNow = (k == 0) == (round % 2 == 0);
            std::string output;
            const int status = runChildCopy(
                benchChild(floorNow ? "bench-startup-floor" : "bench-startup", plan), output);
            if (status != 0) return false;
            const Figures figures = readFigures(output);
            ms[floorNow ? 1 : 0] = figureOf(figures, "ms");
            // Catches a child that ended with status 0 but printed no "ms" line.
            if (ms[floorNow ? 1 : 0] < 0) return false;
            if (floorNow && round == 0) {
                found = static_cast<int>(figureOf(figures, "files"));
                // The text "23/23" is printed whole, while add keeps only the number before the
                // slash.
                add("startup_files", std::to_string(found) + "/23");
            }
        }
        if (round == 0) continue;
        startups.push_back(ms[0]);
        floors.push_back(ms[1]);
        // A floor printed as 0.0000 cannot be divided by, so that pair gives no ratio.
        if (ms[1] > 0) ratios.push_back(ms[0] / ms[1]);
    }
    // The loop also ends on a stop signal; medians of a partial set are not printed.
    if (stopSignal()) return false;
    add("startup_rounds", std::to_string(startups.size()));
    addFigure("startup_ms", median(startups));
    addFigure("startup_floor_ms", median(floors));
    // Not the ratio of the two medians above: pairs of 10/5, 12/4 and 30/10 ms give 3, where the
    // medians 12 and 5 would give 2.4.
    addFigure("startup_ratio", median(ratios));
    // A file missing from the floor would make it too cheap and the ratio too high. The 23 stands
    // here and in the printed text, and must follow the mesh and picture tables.
    return found == 23;
}

// The floor of a frame: as many fragments as it drew, as full-width quads textured with a
// mip-mapped picture and added, as the swirls and overlays draw them. Drawn in the show's own
// context right after each frame, so that the frame and its floor meet the same load on a
// shared machine. Every state the quads set is pushed before and popped after: the show's next
// frame starts from what its last frame left.
struct FillSampler {
    GLuint texture;
    // Counts the quads' samples; benchScenes keeps another query for the show's own frames.
    GLuint query;
};

static void enterFillState(const FillSampler& sampler) {
    // Must come before the first glMatrixMode so that the show's matrix mode is saved. The
    // matrices themselves are not part of the attributes, so both stacks are pushed separately.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, frameWidth, frameHeight);
    glBindTexture(GL_TEXTURE_2D, sampler.texture);
    glEnable(GL_TEXTURE_2D);
    // With no depth test one quad cannot hide the next, so overlapping quads all cost their full
    // fill.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor4f(0.01f, 0.01f, 0.01f, 1.0f);
}

static void leaveFillState() {
    // Undoes enterFillState and must be paired with it. The matrices go first because glPopMatrix
    // works on the current mode, which glPopAttrib then sets back to the show's.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();  // the matrix mode with the rest
}

// With identity matrices, top is in clip coordinates: 1 fills the viewport and 0 its lower half.
// The picture is stretched over whatever height is drawn.
static void drawFillQuad(float top) {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(-1, -1, 0);
    glTexCoord2f(1, 0);
    glVertex3f(1, -1, 0);
    glTexCoord2f(1, 1);
    glVertex3f(1, top, 0);
    glTexCoord2f(0, 1);
    glVertex3f(-1, top, 0);
    glEnd();
}

// GL 1.5's occlusion queries, looked up once a context is current: Windows' opengl32.dll exports
// GL 1.1 alone.
static struct {
    PFNGLGENQUERIESPROC gen;
    PFNGLDELETEQUERIESPROC remove;
    PFNGLBEGINQUERYPROC begin;
    PFNGLENDQUERYPROC end;
    PFNGLGETQUERYOBJECTUIVPROC result;
} queries;

// Needs a current context, so it follows openShow. Unless it returns true the pointers may be null
// and must not be called.
static bool lookUpQueries() {
    queries.gen = reinterpret_cast<PFNGLGENQUERIESPROC>(systemGlEntry("glGenQueries"));
    queries.remove = reinterpret_cast<PFNGLDELETEQUERIESPROC>(systemGlEntry("glDeleteQueries"));
    queries.begin = reinterpret_cast<PFNGLBEGINQUERYPROC>(systemGlEntry("glBeginQuery"));
    queries.end = reinterpret_cast<PFNGLENDQUERYPROC>(systemGlEntry("glEndQuery"));
    queries.result =
        reinterpret_cast<PFNGLGETQUERYOBJECTUIVPROC>(systemGlEntry("glGetQueryObjectuiv"));
    return queries.gen && queries.remove && queries.begin && queries.end && queries.result;
}

static FillSampler openFillSampler() {
    FillSampler sampler = {0, 0};
    queries.gen(1, &sampler.query);
    // Building the picture binds a texture and may touch the pixel store settings; the pops below
    // give the show its own back.
    glPushAttrib(GL_TEXTURE_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    std::vector<unsigned char> picture(256 * 256 * 3);
    // The cast wraps at 256, so i = 37 gives 259 - 256 = 3 and the picture is not flat.
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<unsigned char>(i * 7);
    glGenTextures(1, &sampler.texture);
    glBindTexture(GL_TEXTURE_2D, sampler.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, 256, 256, GL_RGB, GL_UNSIGNED_BYTE, picture.data());
    glPopClientAttrib();
    glPopAttrib();
    // Compiles the quads' pipeline before the first frame is timed.
    enterFillState(sampler);
    for (int i = 0; i < 8; ++i) drawFillQuad(1.0f);
    leaveFillState();
    // Waits for the warm-up quads, which would otherwise run on into the first timed frame.
    glFinish();
    return sampler;
}

// The names belong to the show's context, so this has to run before closeShow.
static void closeFillSampler(FillSampler& sampler) {
    glDeleteTextures(1, &sampler.texture);
    queries.remove(1, &sampler.query);
}

// ms to draw about `fragments` fragments; what was drawn goes to `drawn`.
static double sampleFill(const FillSampler& sampler, double fragments, double& drawn) {
    const double quad = static_cast<double>(frameWidth) * frameHeight;
    // Full quads first, then the rest as whole rows. At 320 x 240, 100000 fragments make one quad
    // of 76800 and 23200 / 320 = 72.5, rounded to 73 rows: 100160 drawn.
    const int whole = static_cast<int>(fragments / quad);
    const int rows = static_cast<int>((fragments - whole * quad) / frameWidth + 0.5);
    enterFillState(sampler);
    queries.begin(GL_SAMPLES_PASSED, sampler.query);
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < whole; ++i) drawFillQuad(1.0f);
    // Turns rows into clip height: 73 of 240 puts the top edge at about -0.39.
    if (rows > 0) drawFillQuad(-1.0f + 2.0f * static_cast<float>(rows) / frameHeight);
    // GL may only have queued the quads so far; the clock is read once they are done.
    glFinish();
    const double ms = msSince(start);
    queries.end(GL_SAMPLES_PASSED);
    GLuint passed = 0;
    // Blocks until the count is ready, which is why it comes after the clock has been read.
    queries.result(sampler.query, GL_QUERY_RESULT, &passed);
    leaveFillState();
    // The real count, not the one asked for, so that the fill rate is not off by the rounding.
    drawn = passed;
    return ms;
}

// The whole show, each frame timed to its finish, its fragments counted, and its floor drawn
// right after it.
static int benchScenes(const ShowPlan& plan) {
    std::string error;
    if (!openShow(plan, error)) {
        std::fprintf(stderr, "demo-capture: %s\n", error.c_str());
        closeShow();
        return 1;
    }
    if (!lookUpQueries()) {
        std::fprintf(stderr, "demo-capture: the GL driver has no occlusion queries (GL 1.5)\n");
        closeShow();
        return 1;
    }
    FillSampler sampler = openFillSampler();
    GLuint query = 0;
    queries.gen(1, &query);
    // Indexed by scene number, so row 0 stays empty.
    std::vector<std::vector<double>> times(kSceneCount + 1), fragments(kSceneCount + 1),
        floors(kSceneCount + 1), ratios(kSceneCount + 1);
    double fillFragments = 0.0, fillMs = 0.0;
    bool ended = false;
    while (!ended && !stopSignal()) {
        // Looked up before runFrame, which moves framesRun on: the plan is indexed by the number
        // of the frame about to run.
        const int scene = plan.scenes[static_cast<size_t>(framesRun() + 1)];
        queries.begin(GL_SAMPLES_PASSED, query);
        const Clock::time_point start = Clock::now();
        ended = runFrame();
        // Inside the timed stretch, so ms covers the drawing and not only the issuing of commands.
        glFinish();
        const double ms = msSince(start);
        queries.end(GL_SAMPLES_PASSED);
        GLuint drawn = 0;
        queries.result(query, GL_QUERY_RESULT, &drawn);
        // A frame outside the known scenes is run and timed but enters no table.
        if (scene < 1 || scene > kSceneCount) continue;
        const size_t row = static_cast<size_t>(scene);
        times[row].push_back(ms);
        fragments[row].push_back(drawn);
        // With nothing drawn there is no fill to match. Such a frame keeps its time and its zero
        // count but adds no floor or ratio.
        if (drawn == 0 || ended) continue;
        double filled = 0.0;
        const double floorMs = sampleFill(sampler, drawn, filled);
        floors[row].push_back(floorMs);
        ratios[row].push_back(ms / floorMs);
        fillFragments += filled;
        fillMs += floorMs;
    }
    // GL objects are freed while the context still exists, and no figures are printed for a show
    // cut short.
    if (stopSignal()) {
        queries.remove(1, &query);
        closeFillSampler(sampler);
        closeShow();
        return stoppedStatus();
    }
    queries.remove(1, &query);
    closeFillSampler(sampler);
    closeShow();
    // Fragments per ms divided by 1000 are millions per second: 76800 in 0.5 ms is 153.6.
    std::printf("fill_rate_mfragments_per_s: %.1f\n",
                fillMs > 0 ? fillFragments / fillMs / 1000.0 : 0.0);
    double heaviest = 0.0;
    int heaviestScene = 0;
    for (int scene = 1; scene <= kSceneCount; ++scene) {
        const size_t row = static_cast<size_t>(scene);
        const double ratio = median(ratios[row]);
        std::printf("scene_%d_frames: %zu\n", scene, times[row].size());
        std::printf("scene_%d_fragments: %.0f\n", scene, median(fragments[row]));
        std::printf("scene_%d_median_ms: %.3f\n", scene, median(times[row]));
        std::printf("scene_%d_floor_ms: %.3f\n", scene, median(floors[row]));
        std::printf("scene_%d_ratio: %.3f\n", scene, ratio);
        // A scene that draws nothing has no floor to compare with.
        if (ratio > heaviest) {
            heaviest = ratio;
            heaviestScene = scene;
        }
    }
    // Stays 0 when no scene had a ratio.
    std::printf("heaviest_scene: %d\n", heaviestScene);
    std::printf("heaviest_scene_ratio: %.2f\n", heaviest);
    return 0;
}

// The span drawn back to back with nothing read back or written; each frame flushed as a swap
// would.
static int benchRender(const ShowPlan& plan, int first, int last) {
    std::string error;
    if (!openShow(plan, error)) {
        std::fprintf(stderr, "demo-capture: %s\n", error.c_str());
        closeShow();
        return 1;
    }
    setPresentHook([](int) { glFlush(); });
    // Frames before the span only bring the show up to it, so they run without the full view
    // unless the span starts at frame 1.
    setFullView(first == 1);
    Clock::time_point start = Clock::now();
    while (framesRun() < last && !stopSignal()) {
        // The next frame is the span's first. The run-up's queued work is finished before the
        // clock restarts, or it would be charged to the span.
        if (framesRun() + 1 == first) {
            setFullView(true);
            glFinish();
            start = Clock::now();
        }
        if (runFrame()) break;
    }
    // The flushes in the hook do not wait, so the last frames have to finish before the time is
    // taken.
    glFinish();
    const double seconds = msSince(start) / 1000.0;
    closeShow();
    if (stopSignal()) return stoppedStatus();
    // Both ends count: frames 1 to 600 in 2 seconds give 300.00. A stopped run has returned before
    // this line.
    std::printf("render_fps: %.2f\n", (last - first + 1) / seconds);
    return 0;
}

static int benchCapture(const CaptureRequest& span, int jobs, const std::string& prefix) {
    std::error_code failure;
    std::string folder =
        (std::filesystem::temp_directory_path(failure) / "demo-capture-bench-XXXXXX").u8string();
    std::string error;
    // When the temporary directory is unknown, failure is set and no folder is made; the message
    // below picks whichever reason applies.
    if (failure || !createUniqueFolder(folder, error)) {
        std::fprintf(stderr, "demo-capture: no temporary folder for the capture: %s\n",
                     failure ? failure.message().c_str() : error.c_str());
        return 1;
    }
    // Keeps the span's position, length and rate; the lines below replace what concerns the
    // output.
    CaptureRequest request = span;
    request.video = true;
    request.path = inFolder(folder, "show.mp4");
    request.jobs = jobs;
    request.progress = false;
    CaptureStats stats = {0, 0.0, 0.0};
    const int result = runCapture(request, &stats);
    // Done before the result is looked at, so that a failed capture leaves no folder behind. Its
    // own failure is ignored.
    std::filesystem::remove_all(std::filesystem::u8path(folder), failure);
    if (result != 0) return result;
    // The prefix keeps two captures apart in the parent. There the _fps figure is set against
    // render_fps, and the _wall_fps figures against each other.
    std::printf("%s_fps: %.2f\n", prefix.c_str(), stats.frames / stats.seconds);
    std::printf("%s_wall_fps: %.2f\n", prefix.c_str(), stats.frames / stats.wallSeconds);
    return 0;
}

// Returns 0 when everything ran, 1 when a measurement failed, 2 when the span cannot be planned,
// and stoppedStatus after a stop signal.
int runBench(const CaptureRequest& span, bool startupOnly) {
    // Holds the printed values as numbers for the ratios at the end. A key that was never added
    // reads as 0, which the checks for > 0 below count on.
    std::map<std::string, double> figures;
    auto add = [&](const std::string& key, const std::string& value) {
        figures[key] = std::atof(value.c_str());
        std::printf("%s: %s\n", key.c_str(), value.c_str());
        // A bench takes a while; flushing shows each figure as soon as it is known.
        std::fflush(stdout);
    };
    auto addFigure = [&](const std::string& key, double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", value);
        // Passes the rounded text on, so the stored number is the one that was printed.
        add(key, text);
    };
    auto addChild = [&](const ChildArgs& args) {
        if (stopSignal()) return false;  // nothing more is started once asked to stop
        std::string output;
        const int status = runChildCopy(args, output);
        // Done whatever the status, so figures printed before a child failed are still passed on.
        for (const auto& figure : readFigures(output)) add(figure.first, figure.second);
        return status == 0;
    };

    ShowPlan plan;
    std::string audioPath, error;
    int first = 0, last = 0;
    if (!planSpan(span.fps, span.fromS, span.secondsS, span.frames, plan, audioPath, first, last))
        return 2;
    add("cores", std::to_string(usableProcessors()));
    add("fps", std::to_string(span.fps));
    // first and last both belong to the span: 601 to 660 is 60 frames.
    add("frames", std::to_string(last - first + 1));
    // Printed directly, since add would store only the width as this figure's number.
    std::printf("frame_size: %dx%d\n", frameWidth, frameHeight);

    // A start-up that fails has said why; the show would only fail the same way.
    bool ok = benchStartup(plan, add, addFigure);
    // Asked before ok is looked at, because benchStartup returns false after a stop as well.
    if (stopSignal()) return stoppedStatus();
    if (!ok || startupOnly) return ok ? 0 : 1;
    ChildArgs render = benchChild("bench-render", plan);
    // The render child gets the frame numbers already worked out, while the capture child gets the
    // span as it was asked for.
    render.values["first"] = std::to_string(first);
    render.values["last"] = std::to_string(last);
    ChildArgs capture = benchChild("bench-capture", plan);
    capture.values["from"] = decimalText(span.fromS);
    capture.values["seconds"] = decimalText(span.secondsS);
    capture.values["frames"] = std::to_string(span.frames);
    capture.values["jobs"] = "1";
    capture.values["prefix"] = "capture";
    ok = addChild(benchChild("bench-scenes", plan));
    // The call stands left of && so that it runs even when ok is already false; the other way
    // round, one failure would skip the remaining measurements.
    ok = addChild(render) && ok;
    ok = addChild(capture) && ok;
    if (figures["render_fps"] > 0 && figures["capture_fps"] > 0) {
        addFigure("capture_vs_render", figures["capture_fps"] / figures["render_fps"]);
        // 120 frames captured a second at 60 fps are 2.000 times real time.
        addFigure("capture_x_realtime", figures["capture_fps"] / span.fps);
    }
    if (span.jobs > 1) {
        add("jobs", std::to_string(span.jobs));
        // Same span and settings as the first capture; only the job count and the prefix differ.
        capture.values["jobs"] = std::to_string(span.jobs);
        capture.values["prefix"] = "jobs_capture";
        ok = addChild(capture) && ok;
        if (figures["capture_wall_fps"] > 0 && figures["jobs_capture_wall_fps"] > 0) {
            // Wall time shows what the jobs save: 180 frames a second against 60 is a speed-up of
            // 3.000.
            addFigure("jobs_speedup",
                      figures["jobs_capture_wall_fps"] / figures["capture_wall_fps"]);
        }
    }
    if (stopSignal()) return stoppedStatus();
    return ok ? 0 : 1;
}

int runBenchChild(const ChildArgs& args) {
    std::string error;
    ShowPlan plan;
    SoundFormat sound = kDefaultSoundFormat;
    int fps = 0;
    if (!childInt(args, "fps", fps, error) || !childInt(args, "rate", sound.rate, error) ||
        !childInt(args, "channels", sound.channels, error)) {
        std::fprintf(stderr, "demo-capture: %s\n", error.c_str());
        return 2;
    }
    // The same clock and sound as in the parent give the child its plan, so the plan itself is not
    // handed over.
    planShow(fps, sound, plan);
    if (args.kind == "bench-startup-floor") return printStartupFloor();
    if (args.kind == "bench-startup") return printStartup(plan);
    if (args.kind == "bench-scenes") return benchScenes(plan);
    if (args.kind == "bench-render") {
        int first = 0, last = 0;
        // On a bad number, control falls through to the message at the end with error already
        // filled in.
        if (childInt(args, "first", first, error) && childInt(args, "last", last, error))
            return benchRender(plan, first, last);
    } else if (args.kind == "bench-capture") {
        // Filled by position, so the order must follow CaptureRequest's members. The start,
        // length, frame count and jobs are placeholders that the reads below replace.
        CaptureRequest span = {true, "", fps, 0.0, -1.0, -1, 1, false, false, false};
        const auto prefix = args.values.find("prefix");
        if (childNumber(args, "from", span.fromS, error) &&
            childNumber(args, "seconds", span.secondsS, error) &&
            childInt(args, "frames", span.frames, error) &&
            childInt(args, "jobs", span.jobs, error)) {
            if (prefix != args.values.end()) return benchCapture(span, span.jobs, prefix->second);
            // Reached only when the four numbers were good; otherwise error already names the bad
            // one.
            error = std::string(kChildOption) + " bench-capture wants a prefix";
        }
    } else {
        error = std::string(kChildOption) + ": no work called '" + args.kind + "'";
    }
    // Every branch that did not return ends here with its reason in error; 2 marks bad arguments,
    // as opposed to 1 for a failed measurement.
    std::fprintf(stderr, "demo-capture: %s\n", error.c_str());
    return 2;
}
