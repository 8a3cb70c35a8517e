#!/usr/bin/env bash
# The display-mode guardian under Xorg's dummy driver (desktop 1024 x 768, the show at 800 x 600):
#   guardian_test.sh kill-show | group-killed | kill-startup | escape | guardian-killed | user-changed |
#                    server-gone | no-switch | two-demos first-ends-first|second-ends-first
source "$(dirname "$0")/lib.sh"

# expect_gone PID SECONDS WHAT: the guardian PID ends within SECONDS of WHAT.
expect_gone() {
  local start
  start=$(now_ms)
  for _ in $(seq $(($2 * 20))); do
    if ! running "$1"; then
      echo "the guardian ended $(($(now_ms) - start)) ms after $3"
      return 0
    fi
    sleep 0.05
  done
  fail "the guardian $1 still runs $2 s after $3"
}

# kill_demo SIGNAL: the demo dies at once, running nothing of its own.
kill_demo() {
  kill "-$1" "$demo_pid"
  wait "$demo_pid" 2>/dev/null || true
  demo_pid=
}

# showing: the show's picture is up, at 800 x 600.
showing() {
  wait_show
  wait_screen 800x600 30 "the start"
}

case ${1:?} in
kill-show)
  start_server xorg
  start_demo
  showing
  guardian=$(guardian_of "$demo_pid") || fail "no guardian while the show runs"
  kill_demo KILL
  wait_screen 1024x768 30 SIGKILL
  expect_gone "$guardian" 30 SIGKILL
  grep -q "mode guardian: .* 1024 x 768 is back" "$scratch/stderr" || fail "no word of it"
  ;;
group-killed)
  # A signal to the demo's whole process group (a terminal's Ctrl-\, timeout(1)) kills the demo,
  # not the guardian.
  start_server xorg
  demo_command=(setsid "$demo")
  start_demo
  showing
  kill -KILL -- "-$demo_pid"
  wait "$demo_pid" 2>/dev/null || true
  demo_pid=
  wait_screen 1024x768 30 "the group's SIGKILL"
  ;;
kill-startup)
  start_server xorg
  start_demo
  # The first moment of the switch: the window is not shown yet, the music not started.
  wait_screen 800x600 30 "the start"
  kill_demo KILL
  wait_screen 1024x768 30 SIGKILL
  ;;
escape)
  start_server xorg
  start_demo
  showing
  guardian=$(guardian_of "$demo_pid") || fail "no guardian while the show runs"
  expect_show_runs
  # The demo reaped it before it exited, and put the mode back itself.
  kill -0 "$guardian" 2>/dev/null && fail "the guardian $guardian outlived the demo"
  grep -q "mode guardian" "$scratch/stderr" && fail "the guardian acted after a normal end"
  [ "$(screen_size)" = "1024x768" ] || fail "screen left at $(screen_size) after Escape"
  ;;
guardian-killed)
  start_server xorg
  start_demo
  showing
  guardian=$(guardian_of "$demo_pid") || fail "no guardian while the show runs"
  kill -KILL "$guardian"
  expect_gone "$guardian" 30 "its SIGKILL"
  expect_show_runs
  [ "$(screen_size)" = "1024x768" ] || fail "screen left at $(screen_size) without a guardian"
  ;;
user-changed)
  start_server xorg
  start_demo
  showing
  output=$(xrandr | awk '$2 == "connected" { print $1; exit }')
  guardian=$(guardian_of "$demo_pid") || fail "no guardian while the show runs"
  xrandr --output "$output" --mode 640x480 || fail "xrandr could not set 640x480"
  wait_screen 640x480 30 "the user's switch"
  kill_demo KILL
  # The guardian's last act is to leave the mode or to put it back: once it has ended, the
  # screen is what it will stay.
  expect_gone "$guardian" 30 SIGKILL
  [ "$(screen_size)" = "640x480" ] || fail "the user's 640x480 was changed to $(screen_size)"
  grep -q "mode guardian: the display was changed while the show ran" "$scratch/stderr" ||
    fail "no word of leaving it"
  ;;
server-gone)
  start_server xorg
  start_demo
  showing
  guardian=$(guardian_of "$demo_pid") || fail "no guardian while the show runs"
  # With the demo stopped, only the server's end can end the guardian.
  kill -STOP "$demo_pid"
  kill "$server_pid"
  wait "$server_pid" 2>/dev/null || true
  server_pid=
  expect_gone "$guardian" 30 "the server's end"
  kill_demo KILL
  ;;
no-switch)
  # Xvfb has no 800x600 mode: the show plays at the screen's size, and no guardian starts.
  start_server xvfb
  start_demo
  wait_show
  guardian_of "$demo_pid" >/dev/null && fail "a guardian runs though no mode was switched"
  xdotool key Escape
  wait_demo 10
  [ "$exit_code" -eq 0 ] || fail "exit code $exit_code after Escape"
  ;;
two-demos)
  # A second demo started while the first holds the screen at 800 x 600 takes that mode for
  # nobody's desktop: it switches nothing and plays at the screen's size. Whichever ends first,
  # the desktop ends at its own 1024 x 768 and stays there.
  order=${2:?first-ends-first or second-ends-first}
  start_server xorg
  start_demo
  showing
  first=$demo_pid
  first_guardian=$(guardian_of "$first") || fail "no guardian while the first show runs"
  start_demo -n second
  second=$started_pid
  said="demo: another demo holds the screen's display mode; the show plays at the desktop's 800 x 600, as --fit does"
  # Said once it has found the mode taken, before its window is made.
  wait_line "^$said\$" 60 "$scratch/stderr.second" "$second"
  # Its window has the first's title: it is found by the process that made it.
  for _ in $(seq 300); do
    xdotool search --onlyvisible --pid "$second" >/dev/null 2>&1 && break
    running "$second" || fail "the second demo has ended: $(cat "$scratch/stderr.second")"
    sleep 0.1
  done
  xdotool search --onlyvisible --pid "$second" >/dev/null 2>&1 || fail "no window of the second demo"
  echo "the second demo's window showed $(($(now_ms) - started_ms)) ms after it started"
  if guardian_of "$second" >/dev/null; then fail "the second demo holds a guardian"; fi
  case $order in
    first-ends-first) ends="$first $second" ;;
    second-ends-first) ends="$second $first" ;;
    *) fail "unknown order $order" ;;
  esac
  for pid in $ends; do
    kill -TERM "$pid"
    status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "exit code $status after SIGTERM"
  done
  demo_pid=
  other_pids=
  # Both demos have ended, and the first reaped its guardian: nothing is left to change the mode.
  running "$first_guardian" && fail "the first demo's guardian outlived it"
  wait_screen 1024x768 30 "the last demo's end"
  [ "$(grep -c -x -F "$said" "$scratch/stderr.second")" -eq 1 ] ||
    fail "the second demo did not say once: $said ($(cat "$scratch/stderr.second"))"
  if grep -E -q 'Sanitizer|runtime error' "$scratch/stderr.second"; then fail "sanitizer report"; fi
  ;;
*)
  fail "unknown case $1"
  ;;
esac
if grep -E -q 'Sanitizer|runtime error' "$scratch/stderr"; then fail "sanitizer report"; fi
echo "ok: $1"
