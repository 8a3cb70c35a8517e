#!/usr/bin/env bash
# The demo's window, display mode and ways out, run for real under an X server:
#   window_test.sh escape | mode-switch | wm-close | no-display | no-gl | window | fit | arguments
source "$(dirname "$0")/lib.sh"

# window_geometry WINDOW: "x y width height" on the screen.
window_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
    /Width/{w=$NF} /Height/{h=$NF} END{print x, y, w, h}'
}

# start_unswitched OPTION: the show under Xorg with --window or --fit, which keep the screen's
# mode: the screen stays at 1024 x 768 and no guardian starts. Sets window.
start_unswitched() {
  start_server xorg
  start_demo "$1"
  window=$("$xprobe" wait-window "OpenGL demo" 20) || fail "no window"
  sleep 1
  [ "$(screen_size)" = "1024x768" ] || fail "$1 switched the screen to $(screen_size)"
  if pgrep -P "$demo_pid" >/dev/null; then fail "a guardian runs though $1 switches nothing"; fi
}

case ${1:?} in
escape)
  start_server xvfb
  start_demo
  window=$("$xprobe" wait-window "OpenGL demo" 20) || fail "no window titled \"OpenGL demo\""
  read -r x y w h < <(window_geometry "$window")
  [ "${w}x$h+$x+$y" = "800x600+0+0" ] || fail "window geometry ${w}x$h+$x+$y, expected 800x600+0+0"
  sleep 1
  # The 50-pixel bands above and below the picture keep the clear colour.
  bands=$("$xprobe" pixels 10 0 400 25 790 49 10 550 400 575 790 599 | sort -u)
  [ "$bands" = "0 0 0" ] || fail "letterbox bands are not black: $bands"
  picture=$("$xprobe" pixels 400 300 300 300 500 300 400 250 400 350 | sort -u)
  [ "$picture" != "0 0 0" ] || fail "the picture between the bands is black"
  [ "$("$xprobe" cursor 400 300)" = hidden ] || fail "the pointer shows over the show"
  xdotool key Escape
  wait_demo 5
  [ "$exit_code" -eq 0 ] || fail "exit code $exit_code after Escape"
  ;;
mode-switch)
  start_server xorg
  [ "$(screen_size)" = "1024x768" ] || fail "the test server starts at $(screen_size)"
  start_demo
  expect_show_runs
  [ "$(screen_size)" = "1024x768" ] || fail "screen left at $(screen_size) after Escape"
  ;;
wm-close)
  start_server xorg
  start_demo
  expect_closed_by_window_manager
  [ "$(screen_size)" = "1024x768" ] || fail "screen left at $(screen_size) after close"
  ;;
no-display)
  (cd "$DEMO_BINARY_DIR" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$demo") \
    2>"$scratch/stderr" && fail "exit code 0 without a display"
  grep -q "error:: couldn't register the window class" "$scratch/stderr" || fail "no message"
  ;;
no-gl)
  start_server xvfb -extension GLX
  start_demo
  dismiss_error_box
  wait_demo 10
  [ "$exit_code" -eq 1 ] || fail "exit code $exit_code on a display without GL"
  grep -q "error:: couldn't create the window." "$scratch/stderr" || fail "no message"
  ;;
window)
  # Played in a window: no mode switch, no guardian, the pointer left visible; the window
  # manager's close ends it.
  start_unswitched --window
  read -r x y w h < <(window_geometry "$window")
  [ "${w}x$h" = "800x600" ] || fail "a window of ${w}x$h"
  [ "$("$xprobe" cursor $((x + 400)) $((y + 300)))" = shown ] || fail "no pointer over the window"
  expect_closed_by_window_manager
  ;;
fit)
  # Full screen at the desktop's 1024 x 768, nothing switched: the show at 1.28 x, bands of 64
  # rows, the picture between them.
  start_unswitched --fit
  read -r x y w h < <(window_geometry "$window")
  [ "${w}x$h+$x+$y" = "1024x768+0+0" ] || fail "window geometry ${w}x$h+$x+$y"
  bands=$("$xprobe" pixels 10 0 512 30 1013 63 10 704 512 740 1013 767 | sort -u)
  [ "$bands" = "0 0 0" ] || fail "the 64-row bands are not black: $bands"
  picture=$("$xprobe" pixels 512 384 384 384 640 384 512 320 512 448 | sort -u)
  [ "$picture" != "0 0 0" ] || fail "the picture between the bands is black"
  [ "$("$xprobe" cursor 512 384)" = hidden ] || fail "the pointer shows over the show"
  xdotool key Escape
  wait_demo 10
  [ "$exit_code" -eq 0 ] || fail "exit code $exit_code after Escape"
  ;;
arguments)
  (cd "$DEMO_BINARY_DIR" && "$demo" --help) >"$scratch/help" || fail "--help failed"
  grep -q -- "--window" "$scratch/help" && grep -q -- "--fit" "$scratch/help" ||
    fail "--help lists neither --window nor --fit: $(cat "$scratch/help")"
  for args in "--fit --window" "--window --window" "--full" "--fit extra"; do
    status=0
    (cd "$DEMO_BINARY_DIR" && env -u DISPLAY "$demo" $args) 2>"$scratch/stderr" || status=$?
    [ "$status" -eq 2 ] || fail "exit code $status for '$args', expected 2"
    grep -q "usage: demo" "$scratch/stderr" || fail "no usage text for '$args'"
  done
  ;;
*)
  fail "unknown case $1"
  ;;
esac
echo "ok: $1"
