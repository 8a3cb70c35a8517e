#!/usr/bin/env bash
# The Debian package, made as scripts/package makes it, into the test's own folder:
#   package_test.sh contents      its control fields, its Depends from the linked libraries, its files
#   package_test.sh lint          Debian's checker finds no error or warning in it, and the AppStream
#                                 validator (offline) and the desktop entry's accept what it installs
#   package_test.sh manuals       each installed manual page reads without groff warnings and names
#                                 every long option its program's --help prints
#   package_test.sh reproducible  two clones of the last commit, built in folders of different names
#                                 and depths, the second under another time zone, locale and umask,
#                                 make the same bytes
#   package_test.sh apt           apt-get installs it, the installed demo plays from /, and removing
#                                 it leaves the machine's packages as they were. It changes the
#                                 machine, so it runs only under CI, as root or through sudo.
source "$(dirname "$0")/lib.sh"
case=$1
programs=(demo demo-capture demo-assets)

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

# make_package BUILD_DIR OUT_DIR: cpack's package of that build, as scripts/package makes it; sets deb.
make_package() {
  (cd "$1" && umask 0022 && cpack -G DEB -B "$2") >"$scratch/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$scratch/cpack.log")"
  deb=$2/demo_${version}_amd64.deb
  [ -f "$deb" ] || fail "no ${deb##*/} among: $(ls "$2")"
}
# differences DEB DEB: what differs between two packages: their members, the control files,
# the files inside with their modes and times, and the programs' build IDs.
differences() (
  set +e +o pipefail
  for side in 0 1; do
    mkdir -p "$scratch/x$side/root" "$scratch/x$side/control"
    (cd "$scratch/x$side" && ar x "${@:side+1:1}")
    tar -xf "$scratch/x$side/control.tar.gz" -C "$scratch/x$side/control"
    dpkg-deb -x "${@:side+1:1}" "$scratch/x$side/root"
    dpkg-deb --fsys-tarfile "${@:side+1:1}" | tar -tv --full-time >"$scratch/x$side/list"
  done
  for member in debian-binary control.tar.gz data.tar.gz; do
    cmp -s "$scratch/x0/$member" "$scratch/x1/$member" || echo "member $member differs"
  done
  diff -r "$scratch/x0/control" "$scratch/x1/control" | head -n 20
  diff -rq "$scratch/x0/root" "$scratch/x1/root" | head -n 20
  diff "$scratch/x0/list" "$scratch/x1/list" | head -n 20
  for program in "${programs[@]}"; do
    echo "$program build IDs:" $(readelf -n "$scratch/x0/root/usr/bin/$program" "$scratch/x1/root/usr/bin/$program" |
      awk '/Build ID/ {print $3}')
  done
)

case $case in
contents | lint | apt) make_package "$DEMO_BINARY_DIR" "$scratch/out" ;;
esac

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
    usr/share/applications/demo.desktop usr/share/metainfo/org.example.demo.metainfo.xml
    usr/share/doc/demo/README.md usr/share/doc/demo/copyright usr/share/doc/demo/changelog.gz)
  for program in "${programs[@]}"; do expected+=("usr/share/man/man1/$program.1.gz"); done
  for size in 48 64 128 256; do expected+=("usr/share/icons/hicolor/${size}x${size}/apps/demo.png"); done
  for file in "$DEMO_BINARY_DIR"/data/*; do expected+=("usr/share/demo/data/${file##*/}"); done
  dpkg-deb --contents "$deb" >"$scratch/contents"
  awk '$1 !~ /^d/ {sub(/^\.\//, "", $6); print $6}' "$scratch/contents" | sort >"$scratch/files"
  printf '%s\n' "${expected[@]}" | sort >"$scratch/expected"
  diff "$scratch/expected" "$scratch/files" >"$scratch/diff" ||
    fail "the package's files differ from the install's (< missing, > extra): $(cat "$scratch/diff")"
  for program in "${programs[@]}"; do
    grep -q -E "^-rwxr-xr-x .* \./usr/bin/$program$" "$scratch/contents" ||
      fail "usr/bin/$program is not executable in the package"
  done
  dpkg-deb -x "$deb" "$scratch/root"
  newest=$(gzip -dc "$scratch/root/usr/share/doc/demo/changelog.gz" | head -n1)
  [[ $newest == "demo ($version) "* ]] || fail "the changelog's newest entry is '$newest', not $version"
  grep -q -F "<release version=\"$version\" " "$scratch/root/usr/share/metainfo/org.example.demo.metainfo.xml" ||
    fail "the AppStream metadata has no release $version"
  echo "ok: ${deb##*/}, Depends: $depends"
  ;;
lint)
  # Errors and warnings fail; what lintian only notes is printed.
  lintian --fail-on error,warning --display-info "$deb" >"$scratch/lintian" 2>&1 ||
    fail "lintian: $(grep -v 'root privileges' "$scratch/lintian")"
  dpkg-deb -x "$deb" "$scratch/root"
  # No network here: the validator cannot fetch the screenshot or the home page to check them.
  appstreamcli validate --no-net --pedantic --explain \
    "$scratch/root/usr/share/metainfo/org.example.demo.metainfo.xml" >"$scratch/appstream" 2>&1 ||
    fail "appstreamcli validate: $(cat "$scratch/appstream")"
  appstreamcli validate-tree --no-net "$scratch/root" >"$scratch/appstream" 2>&1 ||
    fail "appstreamcli validate-tree: $(cat "$scratch/appstream")"
  desktop-file-validate "$scratch/root/usr/share/applications/demo.desktop" ||
    fail "the desktop entry is not valid"
  echo "ok: lintian and appstreamcli find nothing wrong$(grep -v 'root privileges' "$scratch/lintian" |
    sed 's/^/; /' | tr -d '\n')"
  ;;
manuals)
  cmake --install "$DEMO_BINARY_DIR" --prefix "$scratch/prefix" >"$scratch/install.log" 2>&1 ||
    fail "cmake --install: $(cat "$scratch/install.log")"
  for program in "${programs[@]}"; do
    page=$scratch/prefix/share/man/man1/$program.1.gz
    [ -f "$page" ] || fail "the install has no manual page for $program"
    # As Debian's checker reads a page: warnings of groff and man are faults of the page.
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" >/dev/null 2>"$scratch/warnings"
    [ ! -s "$scratch/warnings" ] || fail "$program.1: $(cat "$scratch/warnings")"
    # groff takes a quote as an argument's bounds only at its start: one after an escaped space
    # is printed, and no warning says so.
    glued=$(grep -n -E '^\.(BI|BR|IB|IR|RB|RI) .*\\ "' "$DEMO_SOURCE_DIR/package/man/$program.1.in" || true)
    [ -z "$glued" ] || fail "$program.1.in prints the quotes of: $glued"
    LC_ALL=C.UTF-8 MANWIDTH=80 man -E ascii -l "$page" >"$scratch/page" 2>/dev/null
    "$DEMO_BINARY_DIR/$program" --help >"$scratch/help" || fail "$program --help failed"
    readarray -t options < <(grep -o -E -- '--[a-z][a-z0-9-]*' "$scratch/help" | sort -u)
    [ ${#options[@]} -gt 0 ] || fail "$program --help names no long option"
    missing=()
    for option in "${options[@]}"; do
      grep -q -E -- "(^|[^a-z0-9-])$option([^a-z0-9-]|$)" "$scratch/page" || missing+=("$option")
    done
    [ ${#missing[@]} -eq 0 ] || fail "$program.1 does not mention ${missing[*]} from $program --help"
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS" EXAMPLES; do
      grep -q -x "$section" "$scratch/page" || fail "$program.1 has no section $section"
    done
  done
  echo "ok: the manual pages of ${programs[*]} name every option of their --help"
  ;;
reproducible)
  [ -d "$DEMO_SOURCE_DIR/.git" ] || [ -f "$DEMO_SOURCE_DIR/.git" ] ||
    { echo "skip: $DEMO_SOURCE_DIR is not a git checkout, so there is no commit to clone"; exit 77; }
  commit=$(git -C "$DEMO_SOURCE_DIR" rev-parse HEAD)
  epoch=$(git -C "$DEMO_SOURCE_DIR" log -1 --format=%ct)
  # Only what the package holds is built (no tests), each clone from nothing. Through ccache
  # when this build uses it, which compiles with other (relative) paths, but each clone with an
  # empty cache of its own: the second must not be handed the first's objects, which would hide a
  # path that reached them. The second build differs from the first in its folder's name and
  # depth, its time zone, locale and umask. cpack runs as scripts/package runs it, under umask
  # 022: it gives the .deb's members its work files' modes.
  ccache=$(sed -n 's/^DEMO_CCACHE:BOOL=//p' "$DEMO_BINARY_DIR/CMakeCache.txt")
  build_clone() {
    local clone=$1
    git clone --quiet --no-hardlinks "$DEMO_SOURCE_DIR" "$clone" &&
      git -C "$clone" checkout --quiet --detach "$commit" &&
      DEMO_CACHE=$clone.cache cmake -S "$clone" -B "$clone/build" \
        -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DDEMO_CCACHE="${ccache:-OFF}" >/dev/null &&
      cmake --build "$clone/build" -j"$(nproc)" >/dev/null &&
      (cd "$clone/build" && umask 0022 && env -u SOURCE_DATE_EPOCH cpack -G DEB)
  }
  build_clone "$scratch/a/demo" >"$scratch/a.log" 2>&1 &
  first=$!
  (umask 0002 && export TZ=Pacific/Chatham LC_ALL=C.UTF-8 &&
    build_clone "$scratch/b/other/demo") >"$scratch/b.log" 2>&1 &
  second=$!
  wait $first || fail "the build in $scratch/a/demo: $(tail -n 30 "$scratch/a.log")"
  wait $second || fail "the build in $scratch/b/other/demo: $(tail -n 30 "$scratch/b.log")"
  debs=("$scratch/a/demo/build/demo_${version}_amd64.deb" "$scratch/b/other/demo/build/demo_${version}_amd64.deb")
  if ! cmp -s "${debs[@]}"; then
    fail "the two builds' packages differ: $(differences "${debs[@]}" 2>&1)"
  fi
  # Every time in it is the commit's.
  expected=$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
  times=$(dpkg-deb --fsys-tarfile "${debs[0]}" | TZ=UTC tar -tv --full-time | awk '{print $4, $5}' | sort -u)
  [ "$times" = "$expected" ] || fail "the files' times are $times, not the commit's $expected"
  times=$(TZ=UTC ar tv "${debs[0]}" | awk '{print $4, $5, $6, $7}' | sort -u)
  [ "$times" = "$(date -u -d "@$epoch" '+%b %e %H:%M %Y')" ] ||
    fail "the archive's members are dated $times, not as the commit ($expected)"
  echo "ok: two builds of $commit made the same package, $(md5sum <"${debs[0]}" | cut -d' ' -f1)"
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
  demo_command=(demo)
  start_demo -C /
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
