#!/usr/bin/env bash
# Five seconds of the show under valgrind's memcheck: no invalid read or write, no use of
# uninitialised memory, from the project's code. Start-up under memcheck takes a while.
source "$(dirname "$0")/lib.sh"

start_server xvfb
demo_command=(valgrind --error-exitcode=3 --track-origins=no --num-callers=30
  --suppressions="$DEMO_SOURCE_DIR/tests/valgrind.supp" "$demo")
start_demo LP_NUM_THREADS=0
"$xprobe" wait-window "OpenGL demo" 240 >/dev/null || fail "no window under valgrind"
sleep 5
xdotool key Escape
wait_demo 240
grep -E 'ERROR SUMMARY' "$scratch/stderr" >&2 || true
[ "$exit_code" -eq 0 ] || fail "exit code $exit_code under valgrind (3: memcheck found errors)"
echo "ok: five seconds of the show under memcheck"
