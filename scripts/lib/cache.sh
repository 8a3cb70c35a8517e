# Sourced by the scripts that keep builds of other projects' libraries outside the clone
# (scripts/web, scripts/windows, scripts/fuzz), in ~/.cache/demo/ unless DEMO_CACHE names
# another folder.
demo_cache=${DEMO_CACHE:-$HOME/.cache/demo}

# build_once PREFIX NAME WHAT BUILD: the library NAME built once into PREFIX, a folder whose name
# says the toolchain and the recipe's number (bump the number when a recipe changes, so that no
# cached build of the old one is taken). Unless PREFIX/NAME.done is there, the function BUILD
# installs into a fresh staging folder, $work/prefix-NAME (its one argument; $work is the
# caller's scratch folder, whose path its compilers may map away), and the staging is copied
# into PREFIX whole and then marked done, so that an interrupted build never leaves half a
# library in the cache. The staging folder's path in what was installed (.pc files, CMake
# configurations) becomes PREFIX's. WHAT says what for, in the line that says it builds.
build_once() {
  local prefix=$1 name=$2 what=$3 build=$4 staging=${work:?}/prefix-$2 named
  [ -e "$prefix/$name.done" ] && return 0
  echo "${0##*/}: building $name $what (once; kept in $prefix)" >&2
  rm -rf "$staging"
  mkdir -p "$staging"
  "$build" "$staging"
  readarray -t named < <(grep -rlIF "$staging" "$staging" || true)
  [ ${#named[@]} -eq 0 ] || sed -i "s|$staging|$prefix|g" "${named[@]}"
  mkdir -p "$prefix"
  cp -a "$staging"/. "$prefix"/
  touch "$prefix/$name.done"
}
