// platform/error_line.h: the line an error gives on stderr, the same on every platform, beside
// whatever the platform shows the user. Any thread.
#pragma once

// "demo: TEXT (DETAIL)", or "demo: TEXT" without detail.
void printErrorLine(const char* text, const char* detail);
