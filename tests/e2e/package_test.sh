#!/usr/bin/env bash
# The Debian package, made as scripts/package makes it, into the test's own folder:
#   package_test.sh contents   its control fields, its Depends from the linked libraries, its files
#   package_test.sh apt        apt-get installs it, the installed demo plays from /, and removing
#                              it leaves the machine's packages as they were. It changes the
#                              machine, so it runs only under CI, as root or through sudo.
source "$(dirname "$0")/lib.sh"
case=$1

if [ "$case" = apt ]; then
  if [ -z "${CI:-}" ]; then
    echo "skip: installing the package changes the machine; this runs only under CI (CI=1)"
    exit 77
  fi
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo -n true 2>/dev/null || { echo "skip: apt-get needs root or sudo without a password"; exit 77; }
    sudo=(sudo -n)
  fi
fi

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$DEMO_BINARY_DIR/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $DEMO_BINARY_DIR/CMakeCache.txt"
(cd "$DEMO_BINARY_DIR" && cpack -G DEB -B "$scratch/out") >"$scratch/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$scratch/cpack.log")"
deb=$scratch/out/demo_${version}_amd64.deb
[ -f "$deb" ] || fail "no ${deb##*/} among: $(ls "$scratch/out")"

case $case in
contents)
  for field in Package:demo "Version:$version" Architecture:amd64; do
    [ "$(dpkg-deb --field "$deb" "${field%%:*}")" = "${field#*:}" ] ||
      fail "${field%%:*} is '$(dpkg-deb --field "$deb" "${field%%:*}")', expected '${field#*:}'"
  done
  # dpkg-shlibdeps' work: the libraries' packages, versioned from their symbols files.
  depends=$(dpkg-deb --field "$deb" Depends)
  for package in libsdl2-2.0-0 libmpg123-0 libturbojpeg0 libglu1-mesa libc6; do
    grep -q -E "(^|[,|] )${package//./\\.}( \(>= [^)]+\))?( \||,|$)" <<<"$depends" ||
      fail "Depends lacks $package: $depends"
  done
  grep -q -E "(^|, )libc6 \(>= [0-9.]+\)" <<<"$depends" || fail "libc6 has no version: $depends"

  expected=(usr/bin/demo usr/bin/demo-capture usr/bin/demo-assets
    usr/share/applications/demo.desktop usr/share/doc/demo/README.md usr/share/doc/demo/LICENSE
    usr/share/doc/demo/copyright)
  for size in 48 64 128 256; do expected+=("usr/share/icons/hicolor/${size}x${size}/apps/demo.png"); done
  for file in "$DEMO_BINARY_DIR"/data/*; do expected+=("usr/share/demo/data/${file##*/}"); done
  dpkg-deb --contents "$deb" >"$scratch/contents"
  awk '$1 !~ /^d/ {sub(/^\.\//, "", $6); print $6}' "$scratch/contents" | sort >"$scratch/files"
  printf '%s\n' "${expected[@]}" | sort >"$scratch/expected"
  diff "$scratch/expected" "$scratch/files" >"$scratch/diff" ||
    fail "the package's files differ from the install's (< missing, > extra): $(cat "$scratch/diff")"
  for program in demo demo-capture demo-assets; do
    grep -q -E "^-rwxr-xr-x .* \./usr/bin/$program$" "$scratch/contents" ||
      fail "usr/bin/$program is not executable in the package"
  done
  echo "ok: ${deb##*/}, Depends: $depends"
  ;;
apt)
  # One package test at a time on a machine, and apt waits for other users of dpkg.
  exec 9>/tmp/demo-package-test.lock
  flock 9
  apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -y -q)
  # Every package dpkg knows other than as not installed, with its version and state.
  packages() {
    dpkg-query -W -f='${db:Status-Abbrev} ${Package}:${Architecture} ${Version}\n' |
      awk 'substr($1, 2, 1) != "n"' | sort
  }
  if dpkg-query -W -f='${Status}' demo 2>/dev/null | grep -q 'install ok installed'; then
    fail "a package demo is installed already; this test would replace it"
  fi
  packages >"$scratch/before"
  # What apt will add for it, so that exactly that goes again afterwards.
  "${apt[@]}" install -s --no-install-recommends "$deb" >"$scratch/plan" 2>&1 ||
    fail "apt-get cannot install it: $(cat "$scratch/plan")"
  readarray -t pulled < <(awk '$1 == "Inst" && $2 != "demo" {print $2}' "$scratch/plan")
  "${apt[@]}" install --no-install-recommends "$deb" >"$scratch/apt.log" 2>&1 ||
    fail "apt-get install: $(cat "$scratch/apt.log")"
  removed=0
  remove_package() {
    [ $removed -eq 1 ] && return
    removed=1
    "${apt[@]}" purge demo "${pulled[@]}" >>"$scratch/apt.log" 2>&1
  }
  trap 'remove_package; cleanup' EXIT

  [ "$(command -v demo)" = /usr/bin/demo ] || fail "demo is not /usr/bin/demo but '$(command -v demo)'"
  (cd / && demo-capture --out "$scratch/frames" --frames 1) 2>"$scratch/stderr" ||
    fail "the packaged demo-capture failed from /"
  [ -f "$scratch/frames/000001.png" ] || fail "the packaged demo-capture wrote no frame"
  start_server xvfb
  (cd / && exec env SDL_AUDIODRIVER=dummy demo) 2>"$scratch/stderr" &
  demo_pid=$!
  "$xprobe" wait-window "OpenGL demo" 20 >/dev/null || fail "the packaged demo shows no window"
  xdotool key Escape
  wait_demo 10
  [ "$exit_code" -eq 0 ] || fail "the packaged demo: exit code $exit_code after Escape"

  remove_package || fail "apt-get purge: $(cat "$scratch/apt.log")"
  packages >"$scratch/after"
  diff "$scratch/before" "$scratch/after" >"$scratch/diff" ||
    fail "the machine's packages changed (< before, > after): $(cat "$scratch/diff")"
  for path in /usr/bin/demo /usr/bin/demo-capture /usr/bin/demo-assets /usr/share/demo \
    /usr/share/doc/demo /usr/share/applications/demo.desktop; do
    [ ! -e "$path" ] || fail "$path is left after the removal"
  done
  echo "ok: installed with apt-get (pulling in ${#pulled[@]} more), played from /, removed"
  ;;
*) fail "unknown case '$case'" ;;
esac
