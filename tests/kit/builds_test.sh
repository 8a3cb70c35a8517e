#!/usr/bin/env bash
# The kit is the same bytes however demo-assets is built: another build of the generator alone
# writes a kit that must match DEMO_BINARY_DIR/data file for file, byte for byte.
#   builds_test.sh native BUILD_TYPE own|other   this compiler or the other one (GCC <-> clang),
#                                                in a tree of its own under DEMO_BINARY_DIR
#   builds_test.sh wine                          DEMO_WIN_DIR/demo-assets.exe under Wine
#   builds_test.sh remake                        a file deleted from a build's kit is made again
#                                                by the next build of demo-data
# The trees stay for the next run; their compiles go through ccache, as every build's do.
set -euo pipefail

binary=${DEMO_BINARY_DIR:?}
source_dir=${DEMO_SOURCE_DIR:?}
reference=$binary/data
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[ -f "$reference/obj1.sex" ] || fail "no kit in $reference to compare with (build demo-data)"

# compare KIT [FILE...]: every file of the reference kit but those named, byte for byte. The
# run-up's saved moments beside the kit are demo-capture's, not the generator's.
compare() {
  local kit=$1 differing=0 name
  shift
  for path in "$reference"/*; do
    name=${path##*/}
    [[ " $* moments.bin " == *" $name "* ]] && continue
    if [ ! -f "$kit/$name" ]; then
      echo "$name: not written" >&2
      differing=$((differing + 1))
    elif ! cmp -s "$path" "$kit/$name"; then
      echo "$name: $(cmp -l "$path" "$kit/$name" 2>/dev/null | wc -l) of $(stat -c %s "$path") bytes" \
        "differ (sizes $(stat -c %s "$path") and $(stat -c %s "$kit/$name"))" >&2
      differing=$((differing + 1))
    fi
  done
  [ "$differing" -eq 0 ] || fail "$differing files differ from $reference"
}

case ${1:?} in
native)
  type=${2:?}
  compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$binary/CMakeCache.txt")
  case ${3:?} in
    own) cc=$(sed -n 's/^CMAKE_C_COMPILER:[A-Z]*=//p' "$binary/CMakeCache.txt") cxx=$compiler ;;
    other) if [[ $compiler == *clang* ]]; then cc=gcc cxx=g++; else cc=clang cxx=clang++; fi ;;
  esac
  tree=$binary/kit-builds/${cxx##*/}-$type
  started=$(date +%s)
  cmake -S "$source_dir" -B "$tree" -DCMAKE_BUILD_TYPE="$type" -DCMAKE_C_COMPILER="$cc" \
    -DCMAKE_CXX_COMPILER="$cxx" >"$scratch/configure.log" 2>&1 ||
    { cat "$scratch/configure.log" >&2; fail "configuring $tree"; }
  cmake --build "$tree" --target demo-assets -j2 >"$scratch/build.log" 2>&1 ||
    { cat "$scratch/build.log" >&2; fail "building demo-assets in $tree"; }
  echo "demo-assets with ${cxx##*/}, $type: built in $(($(date +%s) - started)) s"
  "$tree/demo-assets" "$scratch/kit" >"$scratch/run.log" 2>&1 ||
    { cat "$scratch/run.log" >&2; fail "$tree/demo-assets failed"; }
  compare "$scratch/kit"
  ;;
wine)
  # In the prefix the Wine tests of the programs share, one at a time.
  source "$source_dir/tests/e2e/wine.sh"
  trap 'stop_wine; rm -rf "$scratch"' EXIT
  [ -f "${DEMO_WIN_DIR:?}/demo-assets.exe" ] ||
    fail "no demo-assets.exe in $DEMO_WIN_DIR (scripts/windows puts it there)"
  started=$(date +%s)
  (cd "$scratch" && "$wine" "$DEMO_WIN_DIR/demo-assets.exe" kit) >"$scratch/run.log" 2>&1 ||
    { cat "$scratch/run.log" >&2; fail "demo-assets.exe failed"; }
  echo "demo-assets.exe under Wine: $(($(date +%s) - started)) s"
  compare "$scratch/kit"
  ;;
remake)
  tree=$binary/kit-builds/remake
  cmake -S "$source_dir" -B "$tree" >"$scratch/configure.log" 2>&1 ||
    { cat "$scratch/configure.log" >&2; fail "configuring $tree"; }
  for deleted in "" tex5.jpg untitled.mp3; do
    [ -z "$deleted" ] || rm "$tree/data/$deleted"
    cmake --build "$tree" --target demo-data -j2 >"$scratch/build.log" 2>&1 ||
      { cat "$scratch/build.log" >&2; fail "building demo-data in $tree"; }
    [ -z "$deleted" ] || [ -f "$tree/data/$deleted" ] ||
      fail "$deleted, deleted from $tree/data, is not made again by the build"
  done
  compare "$tree/data"
  ;;
*)
  fail "unknown case $1"
  ;;
esac
echo "the kit matches $reference"
