#!/usr/bin/env bash
# Moving the show under an X server with real key events, and demo --from:
#   seek_test.sh from-late | pause | keys | mute | moments | right-past-the-end | arguments
#                [--window | --fit]
# The show's own end (2:18.9 into the music) tells where it stands: started or moved near it, it
# ends by itself within seconds; held back by a pause or a move back, it does not.
source "$(dirname "$0")/lib.sh"

option=${2:-}

# still_runs SECONDS: the demo has not ended after that long.
still_runs() {
  sleep "$1"
  kill -0 "$demo_pid" 2>/dev/null || fail "the demo ended within $1 s"
}

# wait_sound BYTES SECONDS: waits until SDL's disk driver has written that much of the sound.
wait_sound() {
  for _ in $(seq $(($2 * 10))); do
    [ "$(stat -c %s "$sound")" -ge "$1" ] && return 0
    kill -0 "$demo_pid" 2>/dev/null || fail "the demo ended before the sound reached $1 bytes"
    sleep 0.1
  done
  fail "the sound did not reach $1 bytes within $2 s"
}

# silent FROM TO: the sound between those bytes is all zeros.
silent() { cmp -s -n $(($2 - $1)) <(tail -c +$(($1 + 1)) "$sound") /dev/zero; }

# expect_timing: DEMO_TIMING's figures are the show's time, as in a show played straight through:
# the end (138,889 ms into the music) passed at show_end_ms, not yet at before_end_ms. Both come
# from the frame clock, counted on from the music's position where it last started; 10 ms of
# slack for the rounding of that position to a ms and the reading of the two.
expect_timing() {
  local end before
  end=$(awk '$1 == "show_end_ms:" { print $2 }' "$scratch/stderr")
  before=$(awk '$1 == "before_end_ms:" { print $2 }' "$scratch/stderr")
  [ -n "$end" ] && [ -n "$before" ] || fail "no show_end_ms and before_end_ms lines"
  [ "$before" -le "$end" ] || fail "before_end_ms $before comes after show_end_ms $end"
  [ "$end" -ge $((138889 - 10)) ] || fail "show_end_ms $end is short of the show's end"
  [ "$before" -lt $((138889 + 10)) ] || fail "before_end_ms $before is past the show's end"
  # One frame before the end, however slow the frames of a loaded machine: not a time from before
  # the last move.
  [ "$before" -ge $((138889 - 2000)) ] || fail "before_end_ms $before lies over 2 s before the end"
  echo "show_end_ms $end, before_end_ms $before"
}

# A spread of the picture's pixels, one "r g b" line each.
picture() { "$xprobe" pixels 100 100 400 300 700 500 250 400 600 150 400 500 150 300; }

# Each move prints where it landed once its first frame is shown; the run-up before it may take
# seconds on a loaded machine, so the waits for those lines are long.
case ${1:?} in
from-late)
  start_server xvfb
  start_demo $option --from 2:17
  wait_line "^demo: at 2:17.0, [0-9]+ ms after the start$" 60
  # 1.9 s of music are left; a show that began at the start would run for minutes.
  wait_demo 30
  [ "$exit_code" -eq 0 ] || fail "exit code $exit_code at the show's end"
  ;;
pause)
  start_server xvfb
  start_demo DEMO_TIMING=1 $option --from 136
  wait_line "^demo: at 2:16.0, " 60
  xdotool key space
  # The pause holds from the first pass after the key, which a loaded machine may reach late
  # (and may take more than half a second over a frame before it): the held picture is the one
  # that looks half a second apart agree on for 2 s.
  first=$(picture)
  agreed=0
  for _ in $(seq 40); do
    sleep 0.5
    next=$(picture)
    if [ "$next" = "$first" ]; then agreed=$((agreed + 1)); else agreed=0; fi
    first=$next
    [ $agreed -ge 4 ] && break
  done
  [ $agreed -ge 4 ] || fail "the picture did not stand still within 20 s of the pause"
  [ "$(sort -u <<<"$first")" != "0 0 0" ] || fail "no picture to hold: $first"
  # Paused, the music's end does not come and the picture stands still.
  still_runs 5
  [ "$(picture)" = "$first" ] || fail "the picture moved while paused"
  xdotool key space
  wait_demo 30
  [ "$exit_code" -eq 0 ] || fail "exit code $exit_code at the show's end"
  expect_timing
  ;;
keys)
  start_server xvfb
  start_demo $option --from 100
  wait_line "^demo: at 1:40.0, " 60
  xdotool key Right
  wait_line "^demo: at 1:5[0-9].[0-9], [0-9]+ ms after the key$" 60
  xdotool key Left Left
  wait_line "^demo: at 1:[34][0-9].[0-9], [0-9]+ ms after the key$" 60
  xdotool key Home
  wait_line "^demo: at 0:00.0, [0-9]+ ms after the key$" 60
  # From the start again the show runs on; Escape still ends it.
  xdotool key Right Right Right
  still_runs 3
  xdotool key Escape
  wait_demo 30
  [ "$exit_code" -eq 0 ] || fail "exit code $exit_code after Escape"
  ;;
mute)
  # M hands the device silence and M again the music; Q ends the show as Escape does. SDL's disk
  # driver records the sound at the device's own pace: a second is 176,400 bytes, and a buffer
  # filled before a key may still hold what came before it.
  start_server xvfb
  sound=$scratch/sound.raw
  second=176400
  slack=$((2 * 4096))
  start_demo SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$sound" $option --from 60
  wait_line "^demo: at 1:00.0, " 60
  heard=$(stat -c %s "$sound")
  wait_sound $((heard + second)) 30
  silent "$heard" $((heard + second)) && fail "no music to mute"
  xdotool key m
  wait_line "^demo: muted$" 10
  muted=$(stat -c %s "$sound")
  wait_sound $((muted + slack + second)) 30
  silent $((muted + slack)) $((muted + slack + second)) || fail "sound while muted"
  xdotool key m
  wait_line "^demo: sound on$" 10
  unmuted=$(stat -c %s "$sound")
  wait_sound $((unmuted + slack + second)) 30
  silent $((unmuted + slack)) $((unmuted + slack + second)) && fail "no sound after M again"
  xdotool key q
  wait_demo 30
  [ "$exit_code" -eq 0 ] || fail "exit code $exit_code after Q"
  ;;
moments)
  # The kit's saved moments are only a help: a kit without them, or with a file that is not this
  # program's, plays and moves the same, the second with one line saying why it is passed over.
  start_server xvfb
  kit=$scratch/kit
  mkdir -p "$kit/data"
  for file in "$DEMO_BINARY_DIR"/data/*; do
    [ "${file##*/}" = moments.bin ] || ln -s "$file" "$kit/data/"
  done
  for moments in none broken; do
    [ $moments = broken ] && head -c 1000 "$DEMO_BINARY_DIR/data/moments.bin" >"$kit/data/moments.bin"
    start_demo -C "$kit" $option --from 1:40
    wait_line "^demo: at 1:40.0, [0-9]+ ms after the start$" 60
    xdotool key Left
    wait_line "^demo: at 1:3[0-9].[0-9], [0-9]+ ms after the key$" 60
    said=$(grep -c "moments.bin" "$scratch/stderr" || true)
    if [ $moments = none ]; then
      [ "$said" -eq 0 ] || fail "a kit without moments.bin was said to lack it"
    else
      [ "$said" -eq 1 ] || fail "the broken moments.bin was said $said times, not once"
      grep -q "data/moments.bin: its checksum does not match: cut short or changed; every move runs up from the start instead" \
        "$scratch/stderr" || fail "no reason given for passing moments.bin over"
    fi
    xdotool key Escape
    wait_demo 30
    [ "$exit_code" -eq 0 ] || fail "exit code $exit_code after Escape ($moments)"
  done
  ;;
right-past-the-end)
  # A move past the end stops at the show's last moment, and the show ends by itself.
  start_server xvfb
  start_demo DEMO_TIMING=1 $option --from 132
  wait_line "^demo: at 2:12.0, " 60
  xdotool key Right
  wait_line "^demo: at 2:18.9, [0-9]+ ms after the key$" 60
  wait_demo 30
  [ "$exit_code" -eq 0 ] || fail "exit code $exit_code at the show's end"
  expect_timing
  ;;
arguments)
  (cd "$DEMO_BINARY_DIR" && "$demo" --help) >"$scratch/help" || fail "--help failed"
  for word in "--from TIME" "Escape or Q" "Space" "Right and Left" "Home" "M mutes"; do
    grep -q -- "$word" "$scratch/help" || fail "--help does not mention '$word'"
  done
  # Each is refused before any window is made, with the pointer to --help.
  for args in "--from" "--from abc" "--from -5" "--from 1:60" "--from 1:5" "--from 139" \
              "--from 2:18.9" "--from 999999999999" "--from 10 --from 20"; do
    status=0
    (cd "$DEMO_BINARY_DIR" && env -u DISPLAY "$demo" $args) 2>"$scratch/stderr" || status=$?
    [ "$status" -eq 2 ] || fail "exit code $status for '$args', expected 2"
    grep -qx "Try 'demo --help'." "$scratch/stderr" || fail "no pointer to --help for '$args'"
  done
  grep -q "demo: --from 139: past the end: the show can start at most 138.88 s in" \
    <(cd "$DEMO_BINARY_DIR" && env -u DISPLAY "$demo" --from 139 2>&1) ||
    fail "no word of where the show ends"
  ;;
*)
  fail "unknown case $1"
  ;;
esac
echo "ok: $1"
