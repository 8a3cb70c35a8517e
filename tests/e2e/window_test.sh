#!/usr/bin/env bash
# The demo's window, display mode and ways out, run for real under an X server:
#   window_test.sh escape | mode-switch | wm-close | no-display | no-gl | window | fit | arguments
#   window_test.sh fallback plain|no-randr
#   window_test.sh lost-display xkill|server-end [--window | --fit]
source "$(dirname "$0")/lib.sh"

# start_unswitched OPTION: the show under Xorg with --window or --fit, which keep the screen's
# mode: the screen stays at 1024 x 768 and no guardian starts. Sets window.
start_unswitched() {
  start_server xorg
  start_demo "$1"
  wait_show
  [ "$(screen_size)" = "1024x768" ] || fail "$1 switched the screen to $(screen_size)"
  if pgrep -P "$demo_pid" >/dev/null; then fail "a guardian runs though $1 switches nothing"; fi
}

# expect_fit_frame WINDOW: full screen at the desktop's 1024 x 768, the show at 1.28 x, bands of
# 64 rows, the picture between them, no pointer.
expect_fit_frame() {
  read -r x y w h < <(window_geometry "$1")
  [ "${w}x$h+$x+$y" = "1024x768+0+0" ] || fail "window geometry ${w}x$h+$x+$y"
  bands=$("$xprobe" pixels 10 0 512 30 1013 63 10 704 512 740 1013 767 | sort -u)
  [ "$bands" = "0 0 0" ] || fail "the 64-row bands are not black: $bands"
  picture=$("$xprobe" pixels 512 384 384 384 640 384 512 320 512 448 | sort -u)
  [ "$picture" != "0 0 0" ] || fail "the picture between the bands is black"
  [ "$("$xprobe" cursor 512 384)" = hidden ] || fail "the pointer shows over the show"
}

case ${1:?} in
escape)
  # A screen whose one mode is the show's own.
  xvfb_screen=800x600x24 start_server xvfb
  start_demo
  wait_show
  read -r x y w h < <(window_geometry "$window")
  [ "${w}x$h+$x+$y" = "800x600+0+0" ] || fail "window geometry ${w}x$h+$x+$y, expected 800x600+0+0"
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
  # No display at all (as under su or cron: no XDG_RUNTIME_DIR either), none at the address
  # DISPLAY gives, an address that is no address: exit 1, and one line, nothing else.
  for display in "" ":229" "garbage:::x"; do
    status=0
    (cd "$DEMO_BINARY_DIR" &&
      if [ -z "$display" ]; then
        exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR "$demo"
      else exec env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="$display" "$demo"; fi) \
      2>"$scratch/stderr" || status=$?
    [ "$status" -eq 1 ] || fail "exit code $status with DISPLAY '$display'"
    if [ -z "$display" ]; then
      expected="demo: error:: couldn't register the window class (no display to show the window on (DISPLAY is not set))"
      [ "$(cat "$scratch/stderr")" = "$expected" ] ||
        fail "with no display, expected only: $expected; got: $(cat "$scratch/stderr")"
    else
      expected="demo: error:: couldn't register the window class (cannot open the X display \"$display\")"
      [ "$(cat "$scratch/stderr")" = "$expected" ] || fail "with DISPLAY '$display', expected: $expected"
    fi
  done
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
  # Full screen at the desktop's 1024 x 768, nothing switched.
  start_unswitched --fit
  expect_fit_frame "$window"
  xdotool key Escape
  wait_demo 10
  [ "$exit_code" -eq 0 ] || fail "exit code $exit_code after Escape"
  ;;
fallback)
  # A screen with no 800 x 600 mode (Xvfb's only mode is its size), or no RandR at all: the show
  # plays as --fit plays it, one line says why, no guardian starts.
  case ${2:?plain or no-randr} in
    plain) start_server xvfb ;;
    no-randr) start_server xvfb -extension RANDR ;;
  esac
  start_demo
  wait_show
  expect_fit_frame "$window"
  if guardian_of "$demo_pid" >/dev/null; then fail "a guardian runs though nothing is switched"; fi
  xdotool key Escape
  wait_demo 10
  [ "$exit_code" -eq 0 ] || fail "exit code $exit_code after Escape"
  said="demo: the screen has no 800 x 600 mode; the show plays at the desktop's 1024 x 768, as --fit does"
  [ "$(grep -c -x -F "$said" "$scratch/stderr")" -eq 1 ] || fail "not once: $said"
  if grep -q "^Xlib: " "$scratch/stderr"; then fail "Xlib's words beside ours"; fi
  ;;
lost-display)
  # The show's X connection lost: its window killed as xkill kills it, or the server ended. The
  # demo ends at once, one line and exit 1; after xkill the guardian has put the mode back
  # by then; nothing is left running or waiting to be reaped.
  how=${2:?xkill or server-end}
  option=${3:-}
  start_server xorg
  start_demo $option
  wait_show
  guardian=
  if [ -z "$option" ]; then
    wait_screen 800x600 30 "the start"
    guardian=$(guardian_of "$demo_pid") || fail "no guardian while the show runs"
  fi
  lost=$(now_ms)
  case $how in
    xkill) xdotool windowkill "$window" ;;
    server-end) kill -TERM "$server_pid" ;;
    *) fail "unknown way $how" ;;
  esac
  # A bound that only catches a demo that never ends (a loaded machine takes more than a second);
  # the time it took is printed.
  wait_demo 10
  echo "ended $(( $(now_ms) - lost )) ms after the display was lost"
  [ "$exit_code" -eq 1 ] || fail "exit code $exit_code after the display was lost"
  # One line for it, the last, and no other: not Xlib's, nor the guardian's.
  [ "$(grep -c "^demo: lost the X display :" "$scratch/stderr")" -eq 1 ] ||
    fail "not one line saying the display was lost"
  tail -n1 "$scratch/stderr" | grep -q "^demo: lost the X display :" || fail "lines after the loss"
  if grep -E -q "XIO|X connection to .* broken|mode guardian" "$scratch/stderr"; then
    fail "other words of the loss"
  fi
  if [ -n "$guardian" ] && ps -o stat= -p "$guardian"; then
    fail "the guardian $guardian is left behind"
  fi
  if [ "$how" = xkill ]; then
    [ "$(screen_size)" = "1024x768" ] || fail "screen left at $(screen_size) after xkill"
  else
    wait "$server_pid" 2>/dev/null || true
    server_pid=
  fi
  ;;
arguments)
  (cd "$DEMO_BINARY_DIR" && "$demo" --help) >"$scratch/help" || fail "--help failed"
  grep -q -- "--window" "$scratch/help" && grep -q -- "--fit" "$scratch/help" ||
    fail "--help lists neither --window nor --fit: $(cat "$scratch/help")"
  for args in "--fit --window" "--window --window" "--full" "--fit extra"; do
    status=0
    (cd "$DEMO_BINARY_DIR" && env -u DISPLAY "$demo" $args) 2>"$scratch/stderr" || status=$?
    [ "$status" -eq 2 ] || fail "exit code $status for '$args', expected 2"
    grep -qx "Try 'demo --help'." "$scratch/stderr" || fail "no pointer to --help for '$args'"
  done
  ;;
*)
  fail "unknown case $1"
  ;;
esac
echo "ok: $1"
