// render/time_digits.h: the dark frame a move shows while it runs up, with where it is going
// ("1:40.0") in segment digits drawn as untextured quads. Main thread, GL context current. It sets
// the viewport, scissor, clear colour, capabilities, colour and both matrices and leaves them so:
// the caller puts back what it needs (a run-up saves and restores the show's state around it).
#pragma once

// Black over the whole client of this size, the text (digits, ':' and '.'; other characters
// leave a gap) centred in grey.
void drawTimeDigits(const char* text, int viewWidth, int viewHeight);
