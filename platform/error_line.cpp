/*
 * Writes one line to stderr; null or empty detail leaves out the brackets.
 */
#include "platform/error_line.h"

#include <cstdio>

void printErrorLine(const char* text, const char* detail) {
    if (detail && *detail) {
        std::fprintf(stderr, "demo: %s (%s)\n", text, detail);
    } else {
        std::fprintf(stderr, "demo: %s\n", text);
    }
}
