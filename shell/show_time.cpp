/*
 * Converts show times between text, seconds and frame numbers. parseShowTime takes plain seconds
 * or minutes:seconds, and both forms go through readNumber's strict check.
 */
#include "shell/show_time.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Digits, then at most one point with digits after it: no sign, space, exponent or "inf".
static bool readNumber(const char* text, double& value) {
    const char* c = text;
    while (*c >= '0' && *c <= '9') ++c;
    if (c == text) return false;
    if (*c == '.') {
        const char* fraction = ++c;
        while (*c >= '0' && *c <= '9') ++c;
        if (c == fraction) return false;
    }
    if (*c != '\0') return false;
    value = std::strtod(text, nullptr);
    // A long enough run of digits overflows strtod to infinity, which is refused here.
    return std::isfinite(value);
}

bool parseShowTime(const char* text, double& seconds) {
    const char* colon = std::strchr(text, ':');
    if (!colon) return readNumber(text, seconds);
    const std::string minutesText(text, static_cast<size_t>(colon - text));
    double minutes = 0.0, rest = 0.0;
    // Seconds in two digits, as a clock shows them: 1:05, not 1:5.
    const char* secondsText = colon + 1;
    // The tests stop at the first failure, so a short text such as "5" is not read past its
    // terminator.
    const bool twoDigits = secondsText[0] >= '0' && secondsText[0] <= '9' &&
                           secondsText[1] >= '0' && secondsText[1] <= '9' &&
                           (secondsText[2] == '\0' || secondsText[2] == '.');
    if (minutesText.find('.') != std::string::npos || !readNumber(minutesText.c_str(), minutes) ||
        !twoDigits || !readNumber(secondsText, rest) || rest >= 60.0) {
        return false;
    }
    seconds = minutes * 60.0 + rest;
    return std::isfinite(seconds);
}

std::string formatShowTime(double seconds) {
    // Rounding to tenths first lets the carry reach the minutes: 59.96 becomes 600 tenths and
    // prints 1:00.0, not 0:60.0.
    const long tenths = std::lround(seconds * 10.0);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld.%ld", tenths / 600, tenths / 10 % 60, tenths % 10);
    return text;
}

int frameAtTime(double seconds, int fps) {
    // Nearest frame, halves up: 1.26 s at 60 fps is 75.6, so frame 76. The cap precedes the cast
    // because converting a double beyond int's range is undefined.
    const double frame = std::floor(seconds * fps + 0.5);
    return frame > 1e9 ? 1000000000 : static_cast<int>(frame);
}
