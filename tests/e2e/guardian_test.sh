#!/usr/bin/env bash
# The display-mode guardian under Xorg's dummy driver (desktop 1024 x 768, the show at 800 x 600):
#   guardian_test.sh kill-show | group-killed | kill-startup | escape | guardian-killed | user-changed |
#                    server-gone | no-switch
source "$(dirname "$0")/lib.sh"

# guardian_of PID: the demo's one child, the guardian; fails when there is none.
guardian_of() {
  local children
  children=$(pgrep -P "$1") || return 1
  [ "$(wc -w <<<"$children")" -eq 1 ] || fail "the demo has children $children"
  echo "$children"
}

# running PID: true while the process runs; one that has exited and waits to be reaped by a
# parent that is stopped or by a busy init does not run.
running() {
  local state
  state=$(ps -o stat= -p "$1") || return 1
  [[ $state != Z* ]]
}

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
  (cd "$DEMO_BINARY_DIR" && exec setsid env SDL_AUDIODRIVER=dummy "$demo") 2>"$scratch/stderr" &
  demo_pid=$!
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
  # Xvfb has no 800x600 mode: the show plays in its window at the corner, and no guardian starts.
  start_server xvfb
  start_demo
  "$xprobe" wait-window "OpenGL demo" 20 >/dev/null || fail "no window"
  sleep 1
  guardian_of "$demo_pid" >/dev/null && fail "a guardian runs though no mode was switched"
  xdotool key Escape
  wait_demo 10
  [ "$exit_code" -eq 0 ] || fail "exit code $exit_code after Escape"
  ;;
*)
  fail "unknown case $1"
  ;;
esac
if grep -E -q 'Sanitizer|runtime error' "$scratch/stderr"; then fail "sanitizer report"; fi
echo "ok: $1"
