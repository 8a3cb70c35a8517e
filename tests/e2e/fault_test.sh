#!/usr/bin/env bash
# How the demo meets a hostile environment, one case per run, under Xorg's dummy driver so that
# the display mode afterwards can be checked:
#   fault_test.sh missing|half|garbage FILE    a damaged data file (DEMO_FAULT_SEED=N: the
#                                              garbage of a failure's seed)
#   fault_test.sh huge FILE                    a sparse 64 GB file in its place
#   fault_test.sh forged FILE                  a picture cut to 1,036 bytes, claiming 8192 x 8192
#   fault_test.sh no-data | no-audio | sigint | sigterm | sighup | wm-close | escape-held
#   fault_test.sh box SIGNAL|group             the error box of a missing picture ended by SIGINT,
#                                              SIGTERM, SIGHUP, or SIGINT to the process group
#   fault_test.sh unseen                       DEMO_UNSEEN: no box, the message on stderr only
# For each: the exit code, the text on stderr, no sanitizer report, and the desktop mode back.
source "$(dirname "$0")/lib.sh"

# The demo runs in a copy of the kit that the case may damage.
cp -r "$DEMO_BINARY_DIR/data" "$scratch/data"
start_demo_here() { start_demo -C "$scratch" "$@"; }

expect_stderr() { grep -q -F -- "$1" "$scratch/stderr" || fail "stderr lacks \"$1\""; }

# expect_refused TEXT: the start-up stops with the box, nothing switched or drawn, exit 1.
expect_refused() {
  dismiss_error_box
  wait_demo 10
  [ "$exit_code" -eq 1 ] || fail "exit code $exit_code, expected 1"
  expect_stderr "$1"
}

start_server xorg
case=${1:?}
file=${2:-}
case $case in
missing | half | garbage | huge | forged)
  target="$scratch/data/$file"
  [ -f "$target" ] || fail "no file $file in the kit"
  case $case in
    missing) rm "$target" ;;
    half) truncate -s $(( $(stat -c %s "$target") / 2 )) "$target" ;;
    garbage)
      # Random bytes from a seed that a failure prints, so the input can be made again.
      seed=${DEMO_FAULT_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}
      fail_note="garbage drawn from seed $seed: DEMO_FAULT_SEED=$seed makes the same file"
      head -c "$(stat -c %s "$target")" /dev/zero |
        openssl enc -aes-128-ctr -nosalt -pbkdf2 -pass "pass:$seed" >"$target"
      ;;
    huge) truncate -s 64G "$target" ;;
    forged)
      sof=$(LC_ALL=C grep -obUaP '\xff\xc0' "$target" | head -n1 | cut -d: -f1)
      [ -n "$sof" ] || fail "no frame header in $file"
      printf '\x20\x00\x20\x00' | dd of="$target" bs=1 seek=$((sof + 5)) conv=notrunc status=none
      truncate -s 1036 "$target"
      ;;
  esac
  start_demo_here
  if [ "$file" = untitled.mp3 ] && [ "$case" != half ]; then
    expect_show_runs  # no music: the timeline runs on the wall clock
    expect_stderr "data/untitled.mp3: cannot play it"
    if [ "$case" = huge ]; then expect_stderr "68719476736 bytes, more than the"; fi
  elif [ "$file" = untitled.mp3 ]; then
    expect_show_runs  # half a soundtrack still plays, and loops, which a line says at the start
    grep -q -E "^demo: data/untitled.mp3 holds [0-9]+\.[0-9] s of music, less than the show's 138\.9 s: it starts over before the end$" \
      "$scratch/stderr" || fail "no word of the soundtrack cut short"
  else
    case $case in
      huge) expect_refused "data/$file: 68719476736 bytes, more than the" ;;
      forged) expect_refused "data/$file: picture claims 8192 x 8192 pixels, more than its 1036" ;;
      missing) expect_refused "no kit of the show's files: ./data lacks $file, and " ;;
      *) expect_refused "data/$file" ;;
    esac
  fi
  ;;
no-data)
  rm -r "$scratch/data"
  start_demo_here
  expect_refused "no kit of the show's files: ./data does not exist, and "
  ;;
no-audio)
  start_demo_here SDL_AUDIODRIVER=alsa  # no sound card on the test machines
  expect_show_runs
  expect_stderr "no sound"
  if grep -q "^ALSA lib" "$scratch/stderr"; then fail "the sound library's own lines came too"; fi
  ;;
box)
  # A supervisor's stop, a closed terminal or Ctrl-C ends the program while the box waits, as
  # OK would: exit 1, the guardian told, the box and everything it started gone.
  rm "$scratch/data/tex1.jpg"
  signal=${file#sig}
  signal=${signal^^}
  if [ "$file" = group ]; then
    signal=INT
    demo_command=(setsid "$demo")
  fi
  start_demo_here
  "$xprobe" wait-window "Error" 20 >/dev/null || fail "no error box"
  box=$(pgrep -P "$demo_pid" -x demo-error-box) || fail "no process of the box"
  started=$(now_ms)
  if [ "$file" = group ]; then kill -INT -- "-$demo_pid"; else kill "-$signal" "$demo_pid"; fi
  wait_demo 10
  [ "$exit_code" -eq 1 ] || fail "exit code $exit_code after SIG$signal at the box, expected 1"
  expect_stderr "./data lacks tex1.jpg"
  # Killed, they may wait a moment to be reaped, and the server to drop their window.
  box_left() {
    local pid
    xwininfo -root -tree | grep -q '"Error"' && return 0
    for pid in $(pgrep -g "$box"); do running "$pid" && return 0; done
    return 1
  }
  for _ in $(seq 100); do
    box_left || break
    sleep 0.05
  done
  box_left && fail "the box or a process of it outlived the demo: $(pgrep -g "$box" || true)"
  grep -q "mode guardian" "$scratch/stderr" && fail "the guardian acted: it was not told"
  echo "the demo and its box were gone $(($(now_ms) - started)) ms after SIG$signal"
  ;;
unseen)
  # scripts/play's Xvfb: nobody could press OK, so the demo ends at once with the message.
  rm "$scratch/data/tex1.jpg"
  start_demo_here DEMO_UNSEEN=1
  wait_demo 20
  [ "$exit_code" -eq 1 ] || fail "exit code $exit_code, expected 1"
  expect_stderr "./data lacks tex1.jpg"
  ;;
sigint | sigterm | sighup)
  start_demo_here
  wait_show
  kill "-${case#sig}" "$demo_pid"
  wait_demo 10
  [ "$exit_code" -eq 0 ] || fail "exit code $exit_code after $case"
  ;;
wm-close)
  start_demo_here
  expect_closed_by_window_manager
  ;;
escape-held)
  xdotool keydown Escape
  start_demo_here
  wait_demo 20
  xdotool keyup Escape
  [ "$exit_code" -eq 0 ] || fail "exit code $exit_code with Escape held from the start"
  ;;
*)
  fail "unknown case $case"
  ;;
esac

[ "$(screen_size)" = "1024x768" ] || fail "screen left at $(screen_size)"
if grep -E -q 'Sanitizer|runtime error' "$scratch/stderr"; then fail "sanitizer report"; fi
echo "ok: $case $file"
