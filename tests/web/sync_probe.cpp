// What tests/web/sync_bench.mjs records and reads, on CLOCK_MONOTONIC (the clock of every line):
//   sync_probe record-sound RAW STAMPS   copies standard input (parec's raw PCM) to RAW and, after
//                                        each read, "NANOSECONDS BYTES_SO_FAR" to STAMPS
//   sync_probe record-screen X Y W H OUT polls that rectangle of the X screen through XShm every
//                                        2 ms; each change is an 8-byte time in ns and the
//                                        rectangle in grey, (W / 10) x (H / 10) box means, in OUT;
//                                        SIGTERM ends it
//   sync_probe decode FILE.mp3           the soundtrack's 16-bit PCM as the show decodes it, on
//                                        standard output; "RATE CHANNELS" on standard error
//   sync_probe cuts                      the timeline's rows, "POSITION SCENE" a line
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <mpg123.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "shell/timeline.h"

constexpr int kBoxSide = 10;       // screen pixels per side of a grey box
constexpr long kPollNs = 2000000;  // between two reads of the screen

static int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

static int recordSound(const char* rawPath, const char* stampPath) {
    FILE* raw = std::fopen(rawPath, "wb");
    FILE* stamps = std::fopen(stampPath, "w");
    if (!raw || !stamps) {
        std::perror("sync_probe: cannot write the recording");
        return 1;
    }
    std::vector<char> buffer(1 << 16);
    uint64_t total = 0;
    for (;;) {
        const ssize_t got = read(0, buffer.data(), buffer.size());
        if (got <= 0) break;
        const int64_t at = monotonicNs();
        total += static_cast<uint64_t>(got);
        std::fwrite(buffer.data(), 1, static_cast<size_t>(got), raw);
        std::fprintf(stamps, "%lld %llu\n", static_cast<long long>(at),
                     static_cast<unsigned long long>(total));
    }
    std::fclose(raw);
    std::fclose(stamps);
    return 0;
}

static volatile std::sig_atomic_t stopAsked;
static void askStop(int) {
    stopAsked = 1;
}

static int recordScreen(int x, int y, int width, int height, const char* outPath) {
    Display* display = XOpenDisplay(nullptr);
    if (!display || !XShmQueryExtension(display)) {
        std::fprintf(stderr, "sync_probe: no X display with MIT-SHM\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    XShmSegmentInfo segment{};
    XImage* image =
        XShmCreateImage(display, DefaultVisual(display, screen),
                        static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, nullptr,
                        &segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image || image->bits_per_pixel != 32) {
        std::fprintf(stderr, "sync_probe: the screen is not 32 bits a pixel\n");
        return 1;
    }
    segment.shmid =
        shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = False;
    XShmAttach(display, &segment);
    XSync(display, False);
    shmctl(segment.shmid, IPC_RMID, nullptr);  // freed once both sides detach

    FILE* out = std::fopen(outPath, "wb");
    if (!out) {
        std::perror("sync_probe: cannot write the screen's frames");
        return 1;
    }
    std::signal(SIGTERM, askStop);
    std::signal(SIGINT, askStop);
    const int boxesX = width / kBoxSide, boxesY = height / kBoxSide;
    std::vector<uint8_t> grey(static_cast<size_t>(boxesX * boxesY)), last;
    std::vector<uint32_t> sums(grey.size());
    const Window root = RootWindow(display, screen);
    while (!stopAsked) {
        const int64_t asked = monotonicNs();
        if (!XShmGetImage(display, root, image, x, y, AllPlanes)) break;
        // Halfway between asking and having: the pixels were read somewhere in between.
        const int64_t at = asked + (monotonicNs() - asked) / 2;
        std::fill(sums.begin(), sums.end(), 0u);
        for (int row = 0; row < boxesY * kBoxSide; ++row) {
            const auto* pixel =
                reinterpret_cast<const uint8_t*>(image->data + row * image->bytes_per_line);
            uint32_t* line = &sums[static_cast<size_t>(row / kBoxSide * boxesX)];
            for (int column = 0; column < boxesX * kBoxSide; ++column, pixel += 4) {
                line[column / kBoxSide] += pixel[0] + pixel[1] + pixel[2];
            }
        }
        for (size_t i = 0; i < grey.size(); ++i) {
            grey[i] = static_cast<uint8_t>(sums[i] / (3 * kBoxSide * kBoxSide));
        }
        if (grey != last) {
            std::fwrite(&at, sizeof at, 1, out);
            std::fwrite(grey.data(), 1, grey.size(), out);
            last = grey;
        }
        const timespec pause{0, kPollNs};
        nanosleep(&pause, nullptr);
    }
    std::fclose(out);
    XShmDetach(display, &segment);
    shmdt(segment.shmaddr);
    XCloseDisplay(display);
    return 0;
}

// As music/ opens it: the file's own rate and channel count, 16-bit, from the first sample on.
static int decode(const char* path) {
    int code = MPG123_OK;
    mpg123_handle* decoder = mpg123_new(nullptr, &code);
    long rate = 0;
    int channels = 0, encoding = 0;
    if (!decoder) return 1;
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(decoder);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) {
        mpg123_format(decoder, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    if (mpg123_open(decoder, path) != MPG123_OK ||
        mpg123_getformat(decoder, &rate, &channels, &encoding) != MPG123_OK) {
        std::fprintf(stderr, "sync_probe: %s: %s\n", path, mpg123_strerror(decoder));
        return 1;
    }
    mpg123_format_none(decoder);
    mpg123_format(decoder, rate, channels, encoding);
    std::fprintf(stderr, "%ld %d\n", rate, channels);
    std::vector<unsigned char> buffer(1 << 16);
    for (;;) {
        size_t done = 0;
        const int result = mpg123_read(decoder, buffer.data(), buffer.size(), &done);
        std::fwrite(buffer.data(), 1, done, stdout);
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) break;
    }
    mpg123_delete(decoder);
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "record-sound") == 0)
        return recordSound(argv[2], argv[3]);
    if (argc == 7 && std::strcmp(argv[1], "record-screen") == 0) {
        return recordScreen(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                            std::atoi(argv[5]), argv[6]);
    }
    if (argc == 3 && std::strcmp(argv[1], "decode") == 0) return decode(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "cuts") == 0) {
        for (const TimelineRow& row : sceneTimeline)
            std::printf("%u %d\n", row.position, row.scene);
        return 0;
    }
    std::fprintf(stderr,
                 "usage: sync_probe record-sound RAW STAMPS | record-screen X Y W H OUT | decode "
                 "FILE.mp3 | cuts\n");
    return 2;
}
