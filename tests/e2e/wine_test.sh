#!/usr/bin/env bash
# The Windows programs (scripts/windows, in DEMO_WIN_DIR) run under Wine on an X server of the
# test's own, beside the native build in DEMO_BINARY_DIR:
#   wine_test.sh show | unswitched | missing-file | arguments | capture | video | stop |
#                backslash-paths | stray-data | two-shows | resources | box-stop
# Wine runs in a private prefix made once outside the clone (DEMO_WINE_PREFIX); the tests share
# it one at a time (ctest's lock), and each ends with every process of that prefix gone.
source "$(dirname "$0")/lib.sh"

win=${DEMO_WIN_DIR:?}
source "$(dirname "$0")/wine.sh"

# Whatever a test leaves in the prefix goes with it, then the server and the scratch folder;
# Wine puts no display mode back when a program dies, so the private server goes too.
trap 'stop_wine; cleanup' EXIT

# start_win PROGRAM [ARGUMENTS]: the program run from the scratch copy's folder under Wine, in
# the background; stdout and stderr kept.
start_win() {
  start_win_from "$scratch/win" "$@"
}

# start_win_from FOLDER PROGRAM [ARGUMENTS]: start_win with FOLDER as the working folder, as a
# shortcut starts a program in the folder it names.
start_win_from() {
  (cd "$1" && exec "$wine" "$scratch/win/$2.exe" "${@:3}") >"$scratch/stdout" \
    2>"$scratch/stderr" &
  demo_pid=$!
  started_ms=$(now_ms)
}

# How many of the capture's jobs run in this test's prefix: other tests on the machine run Wine
# of their own, whose jobs have the same command line.
prefix_jobs() {
  local pid count=0
  for pid in $(pgrep -f 'demo-capture.exe --child'); do
    grep -qzxF "WINEPREFIX=$WINEPREFIX" "/proc/$pid/environ" 2>/dev/null && count=$((count + 1))
  done
  echo "$count"
}

# run_win PROGRAM [ARGUMENTS]: the same, waited for; sets exit_code.
run_win() {
  run_win_from "$scratch/win" "$@"
}

# run_win_from FOLDER PROGRAM [ARGUMENTS]: run_win with FOLDER as the working folder.
run_win_from() {
  exit_code=0
  (cd "$1" && exec "$wine" "$scratch/win/$2.exe" "${@:3}") >"$scratch/stdout" \
    2>"$scratch/stderr" || exit_code=$?
}

# stand_in_encoders: an ffmpeg.exe beside the program and an ffmpeg in $scratch/bin that write
# what they are given to the file their last argument names, so that streams can be compared.
stand_in_encoders() {
  cp "${DEMO_WIN_BUILD:?}/raw-encoder.exe" "$scratch/win/ffmpeg.exe"
  mkdir "$scratch/bin"
  printf '#!/bin/sh\nfor last; do :; done\nexec cat >"$last"\n' >"$scratch/bin/ffmpeg"
  chmod +x "$scratch/bin/ffmpeg"
}

# windows_path PATH: the Linux path as the prefix's Z: drive names it, with `\`.
windows_path() {
  local path=${1//\//\\}
  echo "Z:$path"
}

# A copy of the folder as the zip holds it: a test may take files out of its data/.
cp -a "$win" "$scratch/win"
rm -f "$scratch"/win/*.zip

case ${1:?} in
show)
  start_server xorg
  [ "$(screen_size)" = "1024x768" ] || fail "the test server starts at $(screen_size)"
  start_win demo
  expect_show_runs
  [ "$(screen_size)" = "1024x768" ] || fail "screen left at $(screen_size) after Escape"
  ;;
unswitched)
  # --window and --fit leave the mode alone; the window manager's close ends either with exit 0.
  start_server xorg
  for option in --window --fit; do
    start_win demo "$option"
    wait_show
    [ "$(screen_size)" = "1024x768" ] || fail "$option switched the screen to $(screen_size)"
    "$xprobe" close "$window"
    wait_demo 10
    [ "$exit_code" -eq 0 ] || fail "$option: exit code $exit_code after the window manager's close"
  done
  ;;
missing-file)
  start_server xorg
  rm "$scratch/win/data/obj2.sex"
  start_win demo
  dismiss_error_box
  wait_demo 20
  [ "$exit_code" -eq 1 ] || fail "exit code $exit_code with data/obj2.sex missing"
  # Both places named as Windows names them, and what a Windows user can do about it.
  kit=$(windows_path "$scratch/win/data")
  grep -qF "no kit of the show's files: .\data lacks obj2.sex, and $kit lacks obj2.sex; put the data folder from the zip back beside the programs" \
    "$scratch/stderr" || fail "the message does not name .\data and $kit, or not so"
  [ "$(screen_size)" = "1024x768" ] || fail "screen left at $(screen_size)"
  ;;
arguments)
  # program, arguments, exit code, what stdout or stderr must hold
  start_server xvfb
  while IFS='|' read -r program arguments expected text; do
    read -ra words <<<"$arguments"
    run_win "$program" "${words[@]}"
    [ "$exit_code" -eq "$expected" ] ||
      fail "$program $arguments: exit code $exit_code, expected $expected"
    grep -qF -- "$text" "$scratch/stdout" "$scratch/stderr" ||
      fail "$program $arguments: no \"$text\" in its output"
  done <<'END'
demo|--help|0|usage: demo [--window | --fit]
demo|--version|0|demo (demo) 
demo-capture|--version|0|demo-capture (demo) 
demo|--bogus|2|unknown argument '--bogus'
demo|--window --fit|2|give --window or --fit once
demo-capture|--help|0|usage: demo-capture MODE
demo-capture|--out frames --from 9999|2|demo-capture:
demo-capture|--video show.mp4 --frames 1|1|ffmpeg.exe is neither beside demo-capture.exe nor on PATH
demo|--version|0|demo (demo) 
demo-capture|--version|0|demo-capture (demo) 
END
  [ ! -e "$scratch/win/show.mp4" ] || fail "a video without an encoder left show.mp4"
  # What a Windows user reads names what the zip holds, not what a Debian system has.
  for program in demo demo-capture; do
    run_win "$program" --help
    grep -q 'the data folder beside' "$scratch/stdout" || fail "$program --help: no kit beside it"
    if grep -nE 'PREFIX|share/demo|SIGHUP|symbolic|Debian|demo-assets' "$scratch/stdout"; then
      fail "$program --help names what Windows does not have"
    fi
  done
  ;;
capture)
  # PNG frames byte for byte the native ones: scene 3 from one process, then scene 9 (meshes
  # and the depth buffer) from two jobs into the same folder, whose first frames are replaced.
  start_server xvfb
  native=$scratch/native
  (cd "$DEMO_BINARY_DIR" && ./demo-capture --out "$native" --from 20.1 --frames 2 &&
    ./demo-capture --out "$native" --from 102 --frames 6) 2>"$scratch/native.err" ||
    fail "the native capture failed: $(cat "$scratch/native.err")"
  run_win demo-capture --out frames --from 102 --frames 2
  [ "$exit_code" -eq 0 ] || fail "demo-capture.exe exit code $exit_code"
  run_win demo-capture --out frames --from 20.1 --frames 2
  run_win demo-capture --out frames --from 102 --frames 6 --jobs 2
  [ "$exit_code" -eq 0 ] || fail "demo-capture.exe --jobs 2 into the same folder: exit code $exit_code"
  [ "$(ls "$scratch/win/frames")" = "$(ls "$native")" ] ||
    fail "frames $(ls "$scratch/win/frames" | tr '\n' ' '), natively $(ls "$native" | tr '\n' ' ')"
  for frame in "$native"/*.png; do
    cmp -s "$frame" "$scratch/win/frames/${frame##*/}" || fail "${frame##*/} differs from Linux's"
  done
  ;;
video)
  # The frames of two jobs back through their pipes, in order, into one encoder found beside the
  # program: the stream is the one the native program gives its encoder.
  start_server xvfb
  stand_in_encoders
  (cd "$DEMO_BINARY_DIR" && PATH=$scratch/bin:$PATH ./demo-capture --video "$scratch/native.rgb" \
    --from 102 --frames 9) 2>"$scratch/native.err" ||
    fail "the native capture failed: $(cat "$scratch/native.err")"
  run_win demo-capture --video show.mp4 --from 102 --frames 9 --jobs 2
  [ "$exit_code" -eq 0 ] || fail "demo-capture.exe --video --jobs 2: exit code $exit_code"
  [ "$(stat -c %s "$scratch/native.rgb")" -eq $((9 * 800 * 600 * 3)) ] || fail "native stream size"
  cmp -s "$scratch/native.rgb" "$scratch/win/show.mp4" || fail "the encoder got other bytes"
  ;;
stop)
  # Ctrl-C (Wine makes SIGINT the console's event) in a capture with jobs: 128 + 2 at once,
  # one line, nothing written, no job left; and no job left after a SIGKILL either.
  start_server xvfb
  start_win demo-capture --out frames --from 10 --seconds 60 --jobs 2
  # Stopped while both jobs draw into the stage.
  for _ in $(seq 600); do
    [ "$(ls -a "$scratch/win" | grep -c '^\.demo-capture-partial-')" -gt 0 ] &&
      [ "$(prefix_jobs)" -eq 2 ] && break
    sleep 0.1
  done
  [ "$(prefix_jobs)" -eq 2 ] || fail "the two jobs did not start"
  echo "the jobs drew $(($(now_ms) - started_ms)) ms after the start"
  stopped=$(now_ms)
  kill -INT "$demo_pid"
  # A bound that only catches a stop that never comes; the time it took is printed.
  wait_demo 10
  echo "stopped $(( $(now_ms) - stopped )) ms after Ctrl-C"
  [ "$exit_code" -eq 130 ] || fail "exit code $exit_code after Ctrl-C, expected 130"
  [ "$(grep -c 'interrupted by SIGINT; nothing was written' "$scratch/stderr")" -eq 1 ] ||
    fail "not one line saying so"
  [ -z "$(ls -A "$scratch/win" | grep -E '^(frames|\.demo-capture-partial-)')" ] ||
    fail "the stop left $(ls -A "$scratch/win" | grep -E '^(frames|\.demo)')"
  # The jobs end with their parent's stop; the bound only catches one that never does.
  for _ in $(seq 100); do
    [ "$(prefix_jobs)" -gt 0 ] || break
    sleep 0.1
  done
  if [ "$(prefix_jobs)" -gt 0 ]; then
    fail "a job outlived the stop"
  fi
  # Killed outright, it runs no handler: its job object closes with it, and the jobs end too.
  start_win demo-capture --out frames --from 10 --seconds 60 --jobs 2
  for _ in $(seq 200); do
    [ "$(prefix_jobs)" -eq 2 ] && break
    sleep 0.1
  done
  [ "$(prefix_jobs)" -eq 2 ] || fail "the two jobs did not start"
  kill -9 "$demo_pid"
  wait "$demo_pid" 2>/dev/null || true
  demo_pid=
  killed=$(now_ms)
  for _ in $(seq 100); do
    [ "$(prefix_jobs)" -gt 0 ] || break
    sleep 0.1
  done
  if [ "$(prefix_jobs)" -gt 0 ]; then
    fail "a job outlived its parent's death"
  fi
  echo "the jobs ended $(($(now_ms) - killed)) ms after their parent's SIGKILL"
  # What the killed run left is the next run's to remove, once its owner is known to be gone.
  ls -A "$scratch/win" | grep -q '^\.demo-capture-partial-' || fail "the killed run left no stage"
  run_win demo-capture --out frames --from 10 --frames 1
  [ "$exit_code" -eq 0 ] || fail "the run after the kill: exit code $exit_code"
  grep -q 'left by a run that was killed' "$scratch/stderr" || fail "no line on the removed stage"
  [ -z "$(ls -A "$scratch/win" | grep '^\.demo-capture-partial-')" ] || fail "a stage is left"
  ;;
two-shows)
  # Two shows at once, ended in either order: the second takes the first's 800 x 600 for
  # nobody's desktop, switches nothing and plays at the screen's size, so whichever ends first,
  # the desktop's 1024 x 768 is what is left (Wine, unlike Windows, undoes no switch of a process
  # that ends). Each is ended by its window's close, which reaches the one behind as well (Wine
  # gives a key to the window in front whatever has the X focus); it ends the show as Escape does.
  start_server xorg
  for order in first-ends-first second-ends-first; do
    start_win demo
    first=$demo_pid
    first_window=$("$xprobe" wait-window "OpenGL demo" 20) || fail "no window"
    "$xprobe" wait-screen 800x600 10 || fail "the first show left the screen at $(screen_size)"
    (cd "$scratch/win" && exec "$wine" "$scratch/win/demo.exe") >"$scratch/stdout.second" \
      2>"$scratch/stderr.second" &
    second=$!
    other_pids=$second
    said="demo: another demo holds the screen's display mode; the show plays at the desktop's 800 x 600, as --fit does"
    second_window=
    started=$(date +%s%3N)
    for _ in $(seq 200); do
      second_window=$(xdotool search --onlyvisible --name '^OpenGL demo$' 2>/dev/null |
        grep -vx "$first_window" | head -n1 || true)
      [ -n "$second_window" ] && grep -qxF "$said" "$scratch/stderr.second" && break
      sleep 0.1
    done
    echo "$order: the second show's window after $(( $(date +%s%3N) - started )) ms"
    [ -n "$second_window" ] || fail "no second window"
    grep -qxF "$said" "$scratch/stderr.second" ||
      fail "the second show did not say: $said ($(cat "$scratch/stderr.second"))"
    screen_holds 800x600 1 || fail "$order: the second show moved the screen to $(screen_size)"
    # The size the screen has while the other still plays: the first's switch holds until it ends.
    case $order in
      first-ends-first) ends="$first:$first_window $second:$second_window" between=1024x768 ;;
      second-ends-first) ends="$second:$second_window $first:$first_window" between=800x600 ;;
    esac
    for end in $ends; do
      pid=${end%%:*}
      closed=$(date +%s%3N)
      "$xprobe" close "${end#*:}"
      for _ in $(seq 200); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      kill -0 "$pid" 2>/dev/null && fail "$order: a show still runs 20 s after its window's close"
      echo "$order: a show ended $(( $(date +%s%3N) - closed )) ms after its window's close"
      status=0
      wait "$pid" || status=$?
      [ "$status" -eq 0 ] || fail "$order: exit code $status after the window's close"
      if [ -n "$between" ]; then
        screen_holds "$between" 1 ||
          fail "$order: the screen is at $(screen_size) while the other show plays"
        between=
      fi
    done
    demo_pid=
    other_pids=
    "$xprobe" wait-screen 1024x768 5 || fail "$order: the desktop ends at $(screen_size)"
    screen_holds 1024x768 1 || fail "$order: the desktop went on to $(screen_size)"
  done
  ;;
resources)
  # What Explorer reads from each program's file, read back from the PE files themselves: the
  # icon the native build drew at the six sizes, and the version project() gives.
  version=$(sed -n 's/^project(demo VERSION \([0-9.]*\).*/\1/p' "${DEMO_SOURCE_DIR:?}/CMakeLists.txt")
  IFS=. read -r major minor patch <<<"$version"
  icon=$DEMO_BINARY_DIR/icons/demo.ico
  # The icon file's directory: each image's side (0 for 256) and size in bytes.
  icon_entries=$(od -An -v -tu1 -w16 -j6 -N$((16 * 6)) "$icon" | awk '{
    printf "%d %d\n", $1, $9 + 256 * ($10 + 256 * ($11 + 256 * $12))}')
  for program in demo demo-capture; do
    rc=$scratch/$program.rc
    x86_64-w64-mingw32-windres -i "$scratch/win/$program.exe" -O rc >"$rc" ||
      fail "$program.exe: windres cannot read its resources"
    grep -q '^ *0, 1, 6,' "$rc" || fail "$program.exe: no group of six icons"
    # "\020\020\000\000", 1, 32, 0x2adL, 1,  /* Element no 1. */: side in octal, bytes in hex
    entries=$(sed -n 's/^ *"\\\([0-7]*\)\\[0-7]*\\000\\000", 1, 32, 0x\([0-9a-f]*\)L.*Element.*/\1 \2/p' "$rc" |
      while read -r side bytes; do echo "$((8#$side)) $((16#$bytes))"; done)
    [ "$entries" = "$icon_entries" ] ||
      fail "$program.exe: icons $(echo $entries), in $icon $(echo $icon_entries)"
    for line in "FILEVERSION $major, $minor, $patch, 0" "PRODUCTVERSION $major, $minor, $patch, 0" \
      "VALUE \"FileVersion\", \"$version\"" "VALUE \"ProductVersion\", \"$version\"" \
      "VALUE \"OriginalFilename\", \"$program.exe\"" "VALUE \"ProductName\", \"OpenGL demo\"" \
      "1 24 /* RT_MANIFEST */"; do
      grep -qxF "$line" <(sed 's/^ *//' "$rc") || fail "$program.exe: no \"$line\" among its resources"
    done
  done
  [ "$(echo "$icon_entries" | cut -d' ' -f1 | tr '\n' ' ')" = "16 32 48 64 128 0 " ] ||
    fail "$icon holds the sides $(echo "$icon_entries" | cut -d' ' -f1 | tr '\n' ' ')"
  ;;
stray-data)
  # A shortcut starting the show in Documents, which has a data folder of its own: the kit beside
  # the program plays, with a line saying why the other was passed over.
  start_server xvfb
  mkdir -p "$scratch/Documents/data"
  echo "a note" >"$scratch/Documents/data/notes.txt"
  start_win_from "$scratch/Documents" demo --window
  expect_closed_by_window_manager
  grep -qF ".\data passed over (it holds none of the kit's" "$scratch/stderr" ||
    fail "no line on the passed-over .\data"
  ;;
backslash-paths)
  # --out and --video to paths typed as Windows users type them (`\`, a space, an "ë"), from a
  # read-only working folder and from one on a drive of its own (another filesystem): the stage
  # lies beside the output, so neither the working folder's rights nor its device matter, and
  # the frames are Linux's.
  start_server xvfb
  native=$scratch/native
  stand_in_encoders
  (cd "$DEMO_BINARY_DIR" && ./demo-capture --out "$native" --from 102 --frames 2 &&
    PATH=$scratch/bin:$PATH ./demo-capture --video "$scratch/native.rgb" --from 102 --frames 3) \
    2>"$scratch/native.err" || fail "the native capture failed: $(cat "$scratch/native.err")"
  # Mounted here, so the test needs root, as the Xorg cases do.
  mkdir "$scratch/read-only" "$scratch/drive"
  mount -t tmpfs -o ro,size=1m tmpfs "$scratch/read-only" || fail "cannot mount a tmpfs"
  mounts="$scratch/read-only"
  mount -t tmpfs -o size=16m tmpfs "$scratch/drive" || fail "cannot mount a tmpfs"
  mounts="$mounts $scratch/drive"
  letter=
  for candidate in q r s t u v w x y; do
    [ -e "$WINEPREFIX/dosdevices/$candidate:" ] || { letter=$candidate; break; }
  done
  [ -n "$letter" ] || fail "no free drive letter in $WINEPREFIX"
  ln -s "$scratch/drive" "$WINEPREFIX/dosdevices/$letter:"
  trap 'rm -f "$WINEPREFIX/dosdevices/$letter:"; stop_wine; for m in $mounts; do umount -l "$m"; done
    cleanup' EXIT
  outputs="$scratch/Zo\xc3\xabs out"
  outputs=$(printf '%b' "$outputs")
  mkdir "$outputs"
  for where in read-only drive; do
    frames="$(windows_path "$outputs")\\frames-$where"
    run_win_from "$scratch/$where" demo-capture --out "$frames" --from 102 --frames 2 --jobs 2
    [ "$exit_code" -eq 0 ] || fail "--out $frames from the $where folder: exit code $exit_code"
    for frame in "$native"/*.png; do
      cmp -s "$frame" "$outputs/frames-$where/${frame##*/}" ||
        fail "${frame##*/} in $frames differs from Linux's"
    done
    video="$(windows_path "$outputs")\\$where.mp4"
    run_win_from "$scratch/$where" demo-capture --video "$video" --from 102 --frames 3
    [ "$exit_code" -eq 0 ] || fail "--video $video from the $where folder: exit code $exit_code"
    cmp -s "$scratch/native.rgb" "$outputs/$where.mp4" || fail "the encoder got other bytes"
  done
  [ -z "$(ls -A "$scratch/drive")" ] || fail "the working folder got $(ls -A "$scratch/drive")"
  [ "$(ls -A "$outputs")" = "$(printf 'drive.mp4\nframes-drive\nframes-read-only\nread-only.mp4')" ] ||
    fail "the outputs' folder holds $(ls -A "$outputs" | tr '\n' ' ')"
  ;;
box-stop)
  # Ctrl-C in the console demo.exe was started from ends its error box as OK does: exit 1, the
  # box gone. Wine turns SIGINT into the console's event for console programs only, so a copy
  # of demo.exe marked as one (its PE header's subsystem, 2 made 3) stands for the window
  # program that took the console of the prompt it was started from.
  start_server xvfb
  rm "$scratch/win/data/obj2.sex"
  cp "$scratch/win/demo.exe" "$scratch/win/demo-console.exe"
  pe=$(od -An -tu4 -j60 -N4 "$scratch/win/demo.exe" | tr -d ' ')
  printf '\003' | dd of="$scratch/win/demo-console.exe" bs=1 seek=$((pe + 92)) conv=notrunc 2>/dev/null
  start_win demo-console
  "$xprobe" wait-window "Error" 20 >/dev/null || fail "no error box"
  stopped=$(now_ms)
  kill -INT "$demo_pid"
  wait_demo 10
  echo "the demo ended $(($(now_ms) - stopped)) ms after Ctrl-C at the box"
  [ "$exit_code" -eq 1 ] || fail "exit code $exit_code after Ctrl-C at the box, expected 1"
  grep -qF "obj2.sex" "$scratch/stderr" || fail "the message does not name obj2.sex"
  ;;
*)
  fail "no case '$1'"
  ;;
esac
