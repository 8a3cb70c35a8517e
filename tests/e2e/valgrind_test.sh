#!/usr/bin/env bash
# The show's first frames under valgrind's memcheck: no invalid read or write, no use of
# uninitialised memory, from the project's code. Start-up under memcheck takes a while, and each
# frame a second or more.
source "$(dirname "$0")/lib.sh"

start_server xvfb
demo_command=(valgrind --error-exitcode=3 --track-origins=no --num-callers=30
  --suppressions="$DEMO_SOURCE_DIR/tests/valgrind.supp" "$demo")
start_demo LP_NUM_THREADS=0
wait_show 240
# One change of the picture: a frame drawn after the first (each takes many seconds here).
first=$(picture_points)
for _ in $(seq 2400); do
  [ "$(picture_points)" != "$first" ] && break
  kill -0 "$demo_pid" 2>/dev/null || fail "the demo ended under valgrind"
  sleep 0.1
done
[ "$(picture_points)" != "$first" ] || fail "the picture did not change in 240 s"
echo "the picture changed $(($(now_ms) - started_ms)) ms after the demo started"
xdotool key Escape
wait_demo 240
grep -E 'ERROR SUMMARY' "$scratch/stderr" >&2 || true
[ "$exit_code" -eq 0 ] || fail "exit code $exit_code under valgrind (3: memcheck found errors)"
echo "ok: the show's first pictures under memcheck"
