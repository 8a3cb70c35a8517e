# Sourced by the scripts that build other projects' libraries from Debian's source packages
# (scripts/web, scripts/windows, scripts/fuzz, scripts/fetch-source).

# fetch_source PACKAGE WORK [VERSION]: Debian's source package PACKAGE unpacked under
# WORK/src/PACKAGE/; prints the tree's path. Without a VERSION the newest one the package lists
# know, or the next one down when a mirror lists a version whose files it does not (yet) hold.
# Uses a sources list and package lists of its own under WORK/apt (this release's main, updates
# and security suites), so the machine's apt set-up is neither read nor changed; the lists are
# fetched once per WORK.
fetch_source() {
  local package=$1 work=$2 wanted=${3:-} apt_dir=$2/apt
  if [ ! -e "$apt_dir/sources.list" ]; then
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    local codename keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    {
      echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian $codename main"
      echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian $codename-updates main"
      echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian-security $codename-security main"
    } >"$apt_dir/sources.list"
  fi
  local options=(-o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts=/nonexistent
    -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" -o Debug::NoLocking=1
    -o APT::Sandbox::User=root -qq)
  if [ ! -e "$apt_dir/updated" ]; then
    apt-get "${options[@]}" update >&2 || return 1
    touch "$apt_dir/updated"
  fi
  local versions version tree=$work/src/$package dsc
  if [ -n "$wanted" ]; then
    versions=("$wanted")
  else
    readarray -t versions < <(apt-cache "${options[@]}" showsrc "$package" |
      sed -n 's/^Version: //p' | sort -u -V -r)
  fi
  for version in "${versions[@]}"; do
    rm -rf "$tree" && mkdir -p "$tree"
    # Some mirrors lack the upstream signature (.asc) beside a tarball; apt then reports a
    # failure although everything dpkg-source needs is there, and dpkg-source checks the sums
    # from the .dsc.
    (cd "$tree" && apt-get "${options[@]}" source --download-only "$package=$version" >&2 2>/dev/null) ||
      true
    dsc=$(ls "$tree/${package}"_*.dsc 2>/dev/null | head -1 || true)
    if [ -n "$dsc" ] && (cd "$tree" && dpkg-source --no-check -x "$dsc" >&2); then
      ls -d "$tree/$package"-*/ | head -1
      return 0
    fi
    [ -n "$wanted" ] ||
      echo "${0##*/}: $package $version is not to be had here; trying an older version" >&2
  done
  echo "${0##*/}: could not download Debian's source package $package${wanted:+ $wanted}" >&2
  return 1
}
