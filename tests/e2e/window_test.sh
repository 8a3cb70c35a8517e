#!/usr/bin/env bash
# The demo's window, display mode and ways out, run for real under an X server:
#   window_test.sh escape | mode-switch | wm-close | no-display | no-gl
source "$(dirname "$0")/lib.sh"

case ${1:?} in
escape)
  start_server xvfb
  start_demo
  window=$("$xprobe" wait-window "OpenGL demo" 20) || fail "no window titled \"OpenGL demo\""
  geometry=$(xwininfo -id "$window" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
    /Width/{w=$NF} /Height/{h=$NF} END{print w "x" h "+" x "+" y}')
  [ "$geometry" = "800x600+0+0" ] || fail "window geometry $geometry, expected 800x600+0+0"
  sleep 1
  # The 50-pixel bands above and below the picture keep the clear colour.
  bands=$("$xprobe" pixels 10 0 400 25 790 49 10 550 400 575 790 599 | sort -u)
  [ "$bands" = "0 0 0" ] || fail "letterbox bands are not black: $bands"
  picture=$("$xprobe" pixels 400 300 300 300 500 300 400 250 400 350 | sort -u)
  [ "$picture" != "0 0 0" ] || fail "the picture between the bands is black"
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
*)
  fail "unknown case $1"
  ;;
esac
echo "ok: $1"
