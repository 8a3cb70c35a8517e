#!/usr/bin/env bash
# The whole show under Xvfb with the kit's soundtrack on a silent audio device: it must end by
# itself, with the music, and exit 0. With no sound the position comes from the clock, so the
# timeline passes the end position (24,500,000 bytes: 138,889 ms of the music) within one frame
# of 138,889 ms after the frame clock started, by the demo's own clock (DEMO_TIMING's figures).
source "$(dirname "$0")/lib.sh"

# The music's length in ms. The frame clock starts just before playback does, so the frame
# before the end may lie that moment past the music's end: microseconds, unless the machine
# holds the demo back between the two. The bound only catches a position that runs at another
# speed than the clock (SDL's dummy driver paces itself 1 to 3 % slow: 1.4 s or more by the end);
# within one frame of the end is the timeline's own test's to hold.
music_end_ms=138889
start_slack_ms=500

start_server xvfb
started=$(date +%s)
start_demo DEMO_TIMING=1
"$xprobe" wait-window "OpenGL demo" 30 >/dev/null || fail "no window"
wait_demo 180
elapsed=$(( $(date +%s) - started ))
[ "$exit_code" -eq 0 ] || fail "exit code $exit_code at the end of the show"
end_ms=$(awk '$1 == "show_end_ms:" { print $2 }' "$scratch/stderr")
before_ms=$(awk '$1 == "before_end_ms:" { print $2 }' "$scratch/stderr")
[ -n "$end_ms" ] && [ -n "$before_ms" ] || fail "no show_end_ms and before_end_ms lines"
[ "$end_ms" -ge "$music_end_ms" ] || fail "the end passed at $end_ms ms, before the music's end"
[ "$before_ms" -lt $((music_end_ms + start_slack_ms)) ] ||
  fail "the end passed at $end_ms ms; the frame before, at $before_ms ms, was already past $music_end_ms"
if grep -q "less than the show's" "$scratch/stderr"; then fail "the kit's soundtrack said to be short"; fi
if grep -E -q 'Sanitizer|runtime error' "$scratch/stderr"; then fail "sanitizer report"; fi
echo "ok: the end passed at $end_ms ms of the show's clock (the frame before at $before_ms," \
  "$((before_ms - music_end_ms)) ms from the music's end); $elapsed s in all"
