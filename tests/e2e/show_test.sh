#!/usr/bin/env bash
# The whole show under Xvfb with the kit's soundtrack on a silent audio device: it must end by
# itself, with the music, after about 139 s, and exit 0.
source "$(dirname "$0")/lib.sh"

start_server xvfb
started=$(date +%s)
start_demo
"$xprobe" wait-window "OpenGL demo" 30 >/dev/null || fail "no window"
wait_demo 180
elapsed=$(( $(date +%s) - started ))
[ "$exit_code" -eq 0 ] || fail "exit code $exit_code at the end of the show"
[ "$elapsed" -ge 135 ] || fail "the show ended after $elapsed s, before the music's end position"
if grep -E -q 'Sanitizer|runtime error' "$scratch/stderr"; then fail "sanitizer report"; fi
echo "ok: the show ended by itself after $elapsed s"
