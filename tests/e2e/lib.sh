# Shared by the end-to-end tests: X servers of their own, the demo started in them, and checks.
# Each test gets its own display number and scratch directory, so tests can run side by side.
set -euo pipefail

demo=${DEMO_BINARY_DIR:?}/demo
xprobe=${DEMO_BINARY_DIR:?}/xprobe
scratch=$(mktemp -d)
server_pid=
demo_pid=
other_pids=  # more demos a case starts, stopped like the first
xvfb_screen=1024x768x24

# A test that failed may leave the demo running: ask it to end, then make it.
stop() {
  local pid=$1
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
}

cleanup() {
  [ -n "$demo_pid" ] && stop "$demo_pid"
  for pid in $other_pids; do stop "$pid"; done
  [ -n "$server_pid" ] && stop "$server_pid"
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# fail_note, when set, is printed with a failure: what is needed to make the case again.
fail() {
  echo "FAIL: $*" >&2
  [ -n "${fail_note:-}" ] && echo "$fail_note" >&2
  [ -f "$scratch/stderr" ] && { echo "--- demo stderr:" >&2; cat "$scratch/stderr" >&2; }
  exit 1
}

# start_server xvfb|xorg [extra server arguments]: sets DISPLAY to a server of our own. Xvfb's one
# screen is $xvfb_screen, and its only mode.
start_server() {
  local kind=$1
  shift
  case $kind in
    xvfb) Xvfb -displayfd 3 -screen 0 "$xvfb_screen" -nolisten tcp "$@" 3>"$scratch/display" \
            >"$scratch/server.log" 2>&1 & ;;
    xorg) Xorg -displayfd 3 -config "${DEMO_SOURCE_DIR:?}/tests/e2e/xorg-dummy.conf" -noreset \
            -nolisten tcp -logfile "$scratch/xorg.log" "$@" 3>"$scratch/display" \
            >"$scratch/server.log" 2>&1 & ;;
  esac
  server_pid=$!
  # A server tries display numbers until one is free (other tests hold theirs), which takes a
  # loaded machine a while: wait while it lives, up to a bound that only catches a hang.
  for _ in $(seq 600); do
    [ -s "$scratch/display" ] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$scratch/display" ] || fail "the $kind server did not start: $(cat "$scratch/server.log")"
  export DISPLAY=:$(head -n1 "$scratch/display")
}

# What start_demo runs: the demo, or the demo behind a wrapper (setsid, valgrind ...), or another
# build of it (an installed copy).
demo_command=("$demo")

# start_demo [-C DIR] [-n NAME] [VAR=VALUE...] [ARGUMENT...]: runs demo_command with the
# arguments in the background, in DIR (default the build tree, where data/ is), on the silent
# audio driver unless a VAR=VALUE says otherwise. Its stdout and stderr go to $scratch/stdout and
# $scratch/stderr, or with a NAME, for a second demo beside the first, to $scratch/stdout.NAME and
# $scratch/stderr.NAME. Sets started_pid, and demo_pid (with a NAME: adds it to other_pids).
start_demo() {
  local dir=$DEMO_BINARY_DIR name= settings=(SDL_AUDIODRIVER=dummy)
  while [ $# -gt 0 ]; do
    case $1 in
      -C) dir=$2; shift 2 ;;
      -n) name=.$2; shift 2 ;;
      [A-Z_]*=*) settings+=("$1"); shift ;;
      *) break ;;
    esac
  done
  (cd "$dir" && exec env "${settings[@]}" "${demo_command[@]}" "$@") \
    >"$scratch/stdout$name" 2>"$scratch/stderr$name" &
  started_pid=$!
  started_ms=$(now_ms)
  if [ -z "$name" ]; then demo_pid=$started_pid; else other_pids="$other_pids $started_pid"; fi
}

# wait_demo SECONDS: waits for the demo to end by itself; sets exit_code.
wait_demo() {
  local limit=$1
  for _ in $(seq $((limit * 10))); do
    kill -0 "$demo_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$demo_pid" 2>/dev/null && fail "the demo still runs after $limit s"
  exit_code=0
  wait "$demo_pid" || exit_code=$?
  demo_pid=
}

# wait_line PATTERN SECONDS [FILE [PID]]: waits until FILE (default the demo's stdout) has a line
# matching PATTERN (grep -E), while the demo (or PID) runs.
wait_line() {
  local file=${3:-$scratch/stdout} pid=${4:-$demo_pid}
  for _ in $(seq $(($2 * 10))); do
    grep -qE "$1" "$file" && return 0
    kill -0 "$pid" 2>/dev/null || fail "the demo ended before saying '$1'"
    sleep 0.1
  done
  fail "no line '$1' within $2 s"
}

# The waits below have bounds that only catch a hang; each says how long its event took, which
# is the figure to read when a loaded machine seems slow.
now_ms() { date +%s%3N; }

# window_geometry WINDOW: "x y width height" on the screen.
window_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
    /Width/{w=$NF} /Height/{h=$NF} END{print x, y, w, h}'
}

# picture_points: five points around the middle of $window, one "r g b" line each, spread as a
# fifth of the picture's width and a sixth of its height (the show's picture fills the window's
# width, between its bands).
picture_points() {
  local x y w h cx cy dx dy
  read -r x y w h < <(window_geometry "$window")
  cx=$((x + w / 2)) cy=$((y + h / 2)) dx=$((w / 8)) dy=$((h / 12))
  "$xprobe" pixels $cx $cy $((cx - dx)) $cy $((cx + dx)) $cy $cx $((cy - dy)) $cx $((cy + dy))
}

# wait_show [SECONDS]: waits for the show's window and then for its picture (not all of
# picture_points black: the first scene fades in from black); sets window.
wait_show() {
  local limit=${1:-30} start
  start=${started_ms:-$(now_ms)}
  window=$("$xprobe" wait-window "OpenGL demo" "$limit") || fail "no window within $limit s"
  for _ in $(seq $((limit * 10))); do
    if [ "$(picture_points | sort -u)" != "0 0 0" ]; then
      echo "the picture showed $(($(now_ms) - start)) ms after the demo started"
      return 0
    fi
    kill -0 "$demo_pid" 2>/dev/null || fail "the demo ended before its picture showed"
    sleep 0.1
  done
  fail "the window stayed black for $limit s"
}

# wait_screen SIZE SECONDS WHAT: waits until the screen is SIZE (WxH), e.g. after a kill; WHAT
# names the event for the lines printed.
wait_screen() {
  local start
  start=$(now_ms)
  "$xprobe" wait-screen "$1" "$2" || fail "the screen is not $1 within $2 s of $3"
  echo "the screen was $1 $(($(now_ms) - start)) ms after $3"
}

# dismiss_error_box: the error box waits for OK; press Return with the pointer over it, as a user
# would, until the demo has gone (a key pressed before the box reads its input is lost).
dismiss_error_box() {
  local box x y w h
  box=$("$xprobe" wait-window "Error" 20) || fail "no error box"
  read -r x y w h < <(window_geometry "$box")
  for _ in $(seq 20); do
    kill -0 "$demo_pid" 2>/dev/null || return 0
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) key Return
    sleep 0.5
  done
}

# expect_show_runs: the show starts, switches the mode (under Xorg), and Escape ends it, exit 0.
expect_show_runs() {
  wait_show
  [ "$(screen_size)" = "800x600" ] || fail "screen is $(screen_size) while the show runs"
  xdotool key Escape
  wait_demo 10
  [ "$exit_code" -eq 0 ] || fail "exit code $exit_code after Escape"
}

# expect_closed_by_window_manager: the demo's window gets WM_DELETE_WINDOW, as a window
# manager's close sends it, and the demo ends with exit 0.
expect_closed_by_window_manager() {
  wait_show
  "$xprobe" close "$window"
  wait_demo 10
  [ "$exit_code" -eq 0 ] || fail "exit code $exit_code after the window manager's close"
}

screen_size() { "$xprobe" screen; }

# screen_holds SIZE SECONDS: true when the screen stays at SIZE for SECONDS, looked at every
# 0.1 s; for what must not happen, such as a switch made by a show that does not hold the mode.
screen_holds() {
  local _
  for _ in $(seq $(($2 * 10))); do
    [ "$(screen_size)" = "$1" ] || return 1
    sleep 0.1
  done
}

# running PID: true while the process runs; one that has exited and waits to be reaped by a
# parent that is stopped or by a busy init does not run.
running() {
  local state
  state=$(ps -o stat= -p "$1") || return 1
  [[ $state != Z* ]]
}

# guardian_of PID: the demo's one child, the guardian; fails when there is none.
guardian_of() {
  local children
  children=$(pgrep -P "$1") || return 1
  [ "$(wc -w <<<"$children")" -eq 1 ] || fail "the demo has children $children"
  echo "$children"
}
