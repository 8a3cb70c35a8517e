#!/usr/bin/env bash
# The programs installed into a prefix of their own and run from /, where there is no data/, and
# from a folder whose data/ is no kit: they find the kit the install put beside them, also when
# started through a link elsewhere. Then the build tree's uninstall target takes it all back.
source "$(dirname "$0")/lib.sh"

prefix=$scratch/prefix
cmake --install "$DEMO_BINARY_DIR" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
  fail "cmake --install: $(cat "$scratch/install.log")"

expected=(bin/demo bin/demo-capture bin/demo-assets share/applications/demo.desktop
  share/metainfo/org.example.demo.metainfo.xml share/doc/demo/README.md share/doc/demo/LICENSE
  share/doc/demo/copyright share/doc/demo/changelog.gz share/man/man1/demo.1.gz
  share/man/man1/demo-capture.1.gz share/man/man1/demo-assets.1.gz)
for size in 48 64 128 256; do expected+=("share/icons/hicolor/${size}x${size}/apps/demo.png"); done
for file in "$DEMO_BINARY_DIR"/data/*; do expected+=("share/demo/data/${file##*/}"); done
for file in "${expected[@]}"; do [ -f "$prefix/$file" ] || fail "the install lacks $file"; done
for program in demo demo-capture demo-assets; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
done
diff -r "$DEMO_BINARY_DIR/data" "$prefix/share/demo/data" >/dev/null || fail "the installed kit differs"
for size in 48 64 128 256; do
  file "$prefix/share/icons/hicolor/${size}x${size}/apps/demo.png" |
    grep -q "PNG image data, $size x $size," || fail "the ${size}x${size} icon is not a PNG of that size"
done
desktop-file-validate "$prefix/share/applications/demo.desktop" || fail "the desktop entry is not valid"

# The capture tool from /, by its installed path and through a link: the frame the build's own
# copy makes beside its data/.
(cd "$DEMO_BINARY_DIR" && ./demo-capture --out "$scratch/reference" --frames 1) 2>/dev/null ||
  fail "the build's demo-capture made no frame"
mkdir "$scratch/elsewhere"
ln -s "$prefix/bin/demo-capture" "$scratch/elsewhere/demo-capture"
for program in "$prefix/bin/demo-capture" "$scratch/elsewhere/demo-capture"; do
  rm -rf "$scratch/frames"
  (cd / && "$program" --out "$scratch/frames" --frames 1) 2>"$scratch/stderr" ||
    fail "$program --out from / failed"
  cmp -s "$scratch/frames/000001.png" "$scratch/reference/000001.png" ||
    fail "$program made another frame than the build's"
done

# A folder named data that is no kit (a home folder's ~/data) is passed over, with a line saying
# so: the frame is the installed kit's.
mkdir -p "$scratch/home/data"
touch "$scratch/home/data/notes.txt"
rm -rf "$scratch/frames"
(cd "$scratch/home" && "$prefix/bin/demo-capture" --out "$scratch/frames" --frames 1) \
  2>"$scratch/stderr" || fail "demo-capture beside a stray data/ failed"
cmp -s "$scratch/frames/000001.png" "$scratch/reference/000001.png" ||
  fail "demo-capture beside a stray data/ made another frame than the build's"
passed_over="./data passed over (it holds none of the kit's 23 files); the kit in $prefix/share/demo/data plays"
grep -q -x -F "demo-capture: $passed_over" "$scratch/stderr" || fail "no line on the ./data passed over"

# Without the installed kit, the message names both places and what each lacks.
mv "$prefix/share/demo/data" "$prefix/share/demo/away"
status=0
(cd "$scratch/home" && "$prefix/bin/demo-capture" --out "$scratch/frames" --frames 1) \
  2>"$scratch/stderr" || status=$?
[ "$status" -eq 1 ] || fail "exit code $status without a kit, expected 1"
grep -q -F "no kit of the show's files: ./data holds none of the kit's 23 files, and $prefix/share/demo/data does not exist; make one with 'demo-assets data'" \
  "$scratch/stderr" || fail "the message does not name both places"
mv "$prefix/share/demo/away" "$prefix/share/demo/data"

# The installed demo beside the stray data/: its window shows the picture, and Escape ends it.
start_server xvfb
demo_command=("$prefix/bin/demo")
start_demo -C "$scratch/home"
wait_show  # its window shows the picture
xdotool key Escape
wait_demo 10
[ "$exit_code" -eq 0 ] || fail "exit code $exit_code after Escape"
grep -q -x -F "demo: $passed_over" "$scratch/stderr" || fail "the demo said no line on the ./data passed over"
if grep -E -q 'Sanitizer|runtime error' "$scratch/stderr"; then fail "sanitizer report"; fi

# Uninstalled: no file of the install is left, nor the demo's own folders; a file of the user's
# in a shared folder stays, and a second uninstall finds nothing to do.
echo "the user's" >"$prefix/share/doc/notes.txt"
for round in 1 2; do
  cmake --build "$DEMO_BINARY_DIR" --target uninstall >"$scratch/uninstall.log" 2>&1 ||
    fail "uninstall, round $round: $(cat "$scratch/uninstall.log")"
done
grep -q "Removed 0 files" "$scratch/uninstall.log" || fail "the second uninstall: $(cat "$scratch/uninstall.log")"
left=$(find "$prefix" -type f -o -type l)
[ "$left" = "$prefix/share/doc/notes.txt" ] || fail "left after the uninstall: $left"
for folder in share/demo share/doc/demo; do
  [ ! -e "$prefix/$folder" ] || fail "the uninstall left $folder"
done
echo "ok: installed under $prefix, the programs found their kit from /; uninstalled"
