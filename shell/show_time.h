// shell/show_time.h: times into the show as a user writes them (--from, the page's #t=) and as
// the run-up's virtual clock counts them. Pure arithmetic on any thread.
#pragma once

#include <string>

constexpr int kRunUpFps = 60;  // steps a second of the run-up's virtual clock

// "72", "72.5", "1:12" or "1:12.5" (minutes and seconds below 60): seconds into the music.
bool parseShowTime(const char* text, double& seconds);
std::string formatShowTime(double seconds);  // "1:12.0"
// The frame of the virtual clock at `fps` presented nearest to `seconds`; 0 is the start.
int frameAtTime(double seconds, int fps);
