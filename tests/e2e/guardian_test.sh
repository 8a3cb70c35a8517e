#!/usr/bin/env bash
# The display-mode guardian under Xorg's dummy driver (desktop 1024 x 768, the show at 800 x 600):
#   guardian_test.sh kill-show | group-killed | kill-startup | escape | guardian-killed | user-changed |
#                    server-gone | no-switch | two-demos first-ends-first|second-ends-first
source "$(dirname "$0")/lib.sh"

# expect_gone PID SECONDS
expect_gone() {
  for _ in $(seq $(($2 * 20))); do
    running "$1" || return 0
    sleep 0.05
  done
  fail "the guardian $1 still runs $2 s later"
}

# kill_demo SIGNAL: the demo dies at once, running nothing of its own.
kill_demo() {
  kill "-$1" "$demo_pid"
  wait "$demo_pid" 2>/dev/null || true
  demo_pid=
}

showing() {
  "$xprobe" wait-window "OpenGL demo" 20 >/dev/null || fail "no window"
  "$xprobe" wait-screen 800x600 10 || fail "no switch to 800x600"
}

case ${1:?} in
kill-show)
  start_server xorg
  start_demo
  showing
  sleep 1
  guardian=$(guardian_of "$demo_pid") || fail "no guardian while the show runs"
  kill_demo KILL
  "$xprobe" wait-screen 1024x768 1 || fail "the desktop mode is not back a second after SIGKILL"
  expect_gone "$guardian" 1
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
  "$xprobe" wait-screen 1024x768 1 || fail "the desktop mode is not back after the group's kill"
  ;;
kill-startup)
  start_server xorg
  start_demo
  # The first moment of the switch: the window is not shown yet, the music not started.
  "$xprobe" wait-screen 800x600 20 || fail "no switch to 800x600"
  kill_demo KILL
  "$xprobe" wait-screen 1024x768 1 || fail "the desktop mode is not back a second after SIGKILL"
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
  sleep 0.5
  expect_show_runs
  [ "$(screen_size)" = "1024x768" ] || fail "screen left at $(screen_size) without a guardian"
  ;;
user-changed)
  start_server xorg
  start_demo
  showing
  output=$(xrandr | awk '$2 == "connected" { print $1; exit }')
  xrandr --output "$output" --mode 640x480 || fail "xrandr could not set 640x480"
  "$xprobe" wait-screen 640x480 5 || fail "the user's switch did not happen"
  kill_demo KILL
  sleep 1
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
  expect_gone "$guardian" 5
  kill_demo KILL
  ;;
no-switch)
  # Xvfb has no 800x600 mode: the show plays at the screen's size, and no guardian starts.
  start_server xvfb
  start_demo
  "$xprobe" wait-window "OpenGL demo" 20 >/dev/null || fail "no window"
  sleep 1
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
  start_demo -n second
  second=$started_pid
  sleep 4
  running "$second" || fail "the second demo has ended: $(cat "$scratch/stderr.second")"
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
  "$xprobe" wait-screen 1024x768 2 || fail "the desktop ends at $(screen_size)"
  sleep 1
  [ "$(screen_size)" = "1024x768" ] || fail "the desktop went on to $(screen_size)"
  said="demo: another demo holds the screen's display mode; the show plays at the desktop's 800 x 600, as --fit does"
  grep -q -x -F "$said" "$scratch/stderr.second" ||
    fail "the second demo did not say: $said ($(cat "$scratch/stderr.second"))"
  if grep -E -q 'Sanitizer|runtime error' "$scratch/stderr.second"; then fail "sanitizer report"; fi
  ;;
*)
  fail "unknown case $1"
  ;;
esac
if grep -E -q 'Sanitizer|runtime error' "$scratch/stderr"; then fail "sanitizer report"; fi
echo "ok: $1"
