#include "tools/capture/frame_runner.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "shell/run_up.h"
#include "tools/capture/frame_pipeline.h"
#include "tools/capture/stop_signal.h"

using Clock = std::chrono::steady_clock;

static double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Frames for which wantedFrames[n] is set are drawn in the letterbox and go to frameSink; the
// others are drawn in a 1 x 1 viewport, for what they count per call.
static std::vector<char> wantedFrames;
static void (*frameSink)(int frame);

static void presentWanted(int frame) {
    if (frame < static_cast<int>(wantedFrames.size()) && wantedFrames[static_cast<size_t>(frame)]) {
        frameSink(frame);
    }
}

static void showProgress(const ShowPlan& plan, int frame, int first, int last,
                         Clock::time_point spanStart, bool done) {
    if (frame < first) {
        std::fprintf(stderr, "\rframe %d/%d  scene %2d  running up to frame %d", frame, last,
                     plan.scenes[static_cast<size_t>(frame)], first);
    } else {
        const double elapsed = secondsSince(spanStart);
        const double rate = elapsed > 0 ? (frame - first + 1) / elapsed : 0.0;
        const int eta = rate > 0 ? static_cast<int>((last - frame) / rate + 0.5) : 0;
        std::fprintf(stderr, "\rframe %d/%d  scene %2d  %6.1f fps  ETA %d:%02d   ", frame, last,
                     plan.scenes[static_cast<size_t>(frame)], rate, eta / 60, eta % 60);
    }
    if (done) std::fputc('\n', stderr);
}

// Frame passes up to last. spanStart is when the first wanted frame began. With stateOnly the
// frames before it carry the state forward without drawing.
static bool runFrames(const ShowPlan& plan, int last, bool progress, bool stateOnly,
                      Clock::time_point& spanStart, int& stoppedAt, std::string& error) {
    setPresentHook(presentWanted);
    int first = 1;
    while (first <= last && !wantedFrames[static_cast<size_t>(first)]) ++first;
    const bool tty = isatty(2);
    auto lastShown = Clock::now();
    bool shown =
        false;  // a progress line is open: whatever is said next starts on a line of its own
    bool full = true;
    int gapEnd = 0;  // with stateOnly: the last frame before the next wanted one, once looked at
    spanStart = Clock::now();
    while (framesRun() < last) {
        if (stopSignal()) {
            if (shown) std::fputc('\n', stderr);
            return false;
        }
        const int next = framesRun() + 1;
        const bool want = wantedFrames[static_cast<size_t>(next)] != 0;
        if (stateOnly && !want && next > gapEnd) {
            // A saved moment inside the gap: the show runs up from it to the gap's end instead.
            gapEnd = next;
            while (gapEnd < last && !wantedFrames[static_cast<size_t>(gapEnd) + 1]) ++gapEnd;
            if (runUpStartFor(gapEnd, plan.fps, plan.sound) > framesRun()) {
                if (!full) {
                    setFullView(true);
                    setStateOnly(false);
                    full = true;
                }
                seekShow(gapEnd);
                continue;
            }
        }
        if (want != full) {
            setFullView(want);
            if (stateOnly) setStateOnly(!want);
        }
        full = want;
        if (next == first) spanStart = Clock::now();
        const bool ended = runFrame();
        if (writerFailed(error)) {
            if (shown) std::fputc('\n', stderr);
            stoppedAt = next;
            return false;
        }
        if (progress && secondsSince(lastShown) > (tty ? 0.25 : 10.0)) {
            showProgress(plan, next, first, last, spanStart, false);
            lastShown = Clock::now();
            shown = true;
        }
        if (ended) break;
    }
    if (progress) showProgress(plan, framesRun(), first, last, spanStart, true);
    return true;
}

std::string stoppedAtText(const std::vector<char>& wanted, int frame) {
    size_t first = 0, last = 0;
    for (size_t n = 0; n < wanted.size(); ++n) {
        if (!wanted[n]) continue;
        if (first == 0) first = n;
        last = n;
    }
    return "; stopped at frame " + std::to_string(frame) + " (the span is " +
           std::to_string(first) + "-" + std::to_string(last) + ")";
}

static void pipelineSink(int frame) {
    FrameBuffer* buffer = acquireFrameBuffer();
    buffer->frame = frame;
    readFrame(buffer->rgb.data());
    submitFrameBuffer(buffer);
}

bool captureFrames(const ShowPlan& plan, const std::vector<char>& wanted,
                   const std::function<bool(std::string&)>& startWriter, bool progress,
                   bool stateOnly, double* seconds, std::string& error) {
    wantedFrames = wanted;
    int lastWanted = 0;
    for (size_t frame = 0; frame < wanted.size(); ++frame)
        if (wanted[frame]) lastWanted = static_cast<int>(frame);
    if (!openShow(plan, error)) return false;
    if (!startWriter(error)) {
        closeShow();
        return false;
    }
    frameSink = pipelineSink;
    Clock::time_point spanStart;
    int stoppedAt = 0;
    bool ok = runFrames(plan, lastWanted, progress, stateOnly, spanStart, stoppedAt, error);
    if (ok || !stopSignal()) {
        // After a writer's failure too: how ffmpeg ended is the better message.
        ok = finishWriter(error) && ok;
    } else {
        abandonWriter();
    }
    // A writer that fails (a full disk) stops the run at once, not at the end of the span.
    if (stoppedAt > 0) error += stoppedAtText(wanted, stoppedAt);
    closeShow();
    if (seconds) *seconds = secondsSince(spanStart);
    return ok;
}

static std::vector<std::vector<uint8_t>>* grabbed;  // by frame number

static void sheetSink(int frame) {
    (*grabbed)[static_cast<size_t>(frame)].resize(frameBytes());
    readFrame((*grabbed)[static_cast<size_t>(frame)].data());
}

bool grabFrames(const ShowPlan& plan, const std::vector<int>& frames, bool progress,
                std::vector<std::vector<uint8_t>>& rgb, std::string& error) {
    int last = 0;
    for (int frame : frames) last = std::max(last, frame);
    wantedFrames.assign(static_cast<size_t>(last) + 1, 0);
    for (int frame : frames) wantedFrames[static_cast<size_t>(frame)] = 1;
    rgb.assign(static_cast<size_t>(last) + 1, {});
    grabbed = &rgb;
    frameSink = sheetSink;
    Clock::time_point spanStart;
    int stoppedAt = 0;
    const bool ok = openShow(plan, error) &&
                    runFrames(plan, last, progress, false, spanStart, stoppedAt, error);
    closeShow();
    return ok;
}
