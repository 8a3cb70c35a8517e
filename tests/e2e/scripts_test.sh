#!/usr/bin/env bash
# scripts/test's command line, run in a copy of the scripts whose builds, browsers and ctest only
# write down how they were called: what each argument makes it run, and that --help and wrong
# arguments run nothing.
source "$(dirname "$0")/lib.sh"

tree=$scratch/tree
mkdir -p "$tree/scripts" "$tree/tests/web" "$scratch/bin"
cp "$DEMO_SOURCE_DIR/scripts/test" "$tree/scripts/test"
calls=$scratch/calls
# stub NAME...: each NAME a program that appends "folder name arguments" to $calls.
stub() {
  for name in "$@"; do
    printf '#!/bin/sh\necho "${PWD##*/} %s $*" >>"%s"\n' "${name##*/}" "$calls" >"$name"
    chmod +x "$name"
  done
}
stub "$tree/scripts/setup" "$tree/scripts/web" "$tree/scripts/windows" "$scratch/bin/ctest" \
  "$scratch/bin/cmake" "$scratch/bin/npm" "$scratch/bin/node" "$scratch/bin/clang-format"
# scripts/build makes its folder, as the real one does, for scripts/test to go into.
printf '#!/bin/sh\necho "build $*" >>"%s"\nmkdir -p "$1"\n' "$calls" >"$tree/scripts/build"
chmod +x "$tree/scripts/build"

# run ARGUMENTS...: scripts/test in the copy, outside CI; sets status, and out and err.
run() {
  rm -f "$calls"
  touch "$calls"
  status=0
  (cd "$tree" && env -u CI PATH="$scratch/bin:$PATH" scripts/test "$@") >"$scratch/out" \
    2>"$scratch/err" || status=$?
  out=$(cat "$scratch/out")
  err=$(cat "$scratch/err")
}

# ARGUMENTS | exit code | a line of the calls that must be there (ERE) | one that must not
cases=(
  "--help|0||."
  "-h|0||."
  "--bogus|2||."
  "all|2||."
  "-R|2||."
  "-R a -R b|2||."
  "-R ShowTime|0|^build ctest .*-LE wine -R ShowTime$|web|gles2|node"
  "-L e2e -L slow|0|^build ctest .*-LE wine -L e2e -L slow$|web|gles2|node"
  "--sanitize -R Seek|0|^build-asan ctest .*-LE slow -R Seek$|web|gles2|tsan"
  "|0|^web node --test page_test.mjs|-R|-L e2e"
)
for row in "${cases[@]}"; do
  IFS='|' read -r args code wanted unwanted <<<"$row"
  # shellcheck disable=SC2086
  run $args
  [ "$status" -eq "$code" ] || fail "'$args': exit code $status, expected $code ($err)"
  if [ -n "$wanted" ]; then
    grep -qE -- "$wanted" "$calls" || fail "'$args': no call like '$wanted' in: $(cat "$calls")"
  fi
  if [ -n "$unwanted" ] && grep -qE -- "$unwanted" "$calls"; then
    fail "'$args' ran what it should not: $(grep -E -- "$unwanted" "$calls")"
  fi
  case $code in
    0) [ -n "$wanted" ] || grep -qF "scripts/test [--sanitize]" <<<"$out" || fail "'$args': no usage" ;;
    2) grep -q "scripts/test" <<<"$err" || fail "'$args': nothing said on stderr" ;;
  esac
done
echo "ok: scripts/test's arguments"
