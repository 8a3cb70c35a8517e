// A stand-in for ffmpeg in the Windows tests, where no Windows build of it is at hand: what comes
// on its standard input goes unchanged to the file its last argument names, so that a test can
// compare the frames demo-capture.exe streams with the ones the native program streams.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    _setmode(_fileno(stdin), _O_BINARY);
    std::FILE* out = std::fopen(argv[argc - 1], "wb");
    if (!out) return 1;
    static char bytes[1 << 16];
    size_t got = 0;
    while ((got = std::fread(bytes, 1, sizeof bytes, stdin)) > 0) {
        if (std::fwrite(bytes, 1, got, out) != got) return 1;
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
