#!/usr/bin/env bash
# The Windows build, cross-compiled on Debian 12: installs what is missing,
# gets the libraries' Debian source packages, builds them once per version
# (cached outside the clone), builds the game against them and makes
#   build-windows/kestrune-VERSION-win64.zip         kestrune.exe and its DLLs
#   build-windows/kestrune-VERSION-win64-static.zip  one static kestrune.exe
# With --tests it also builds the unit tests (static form, in
# build-windows/static) for tools/windows/unit-tests.sh.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
here=$top/tools/windows
out=$top/build-windows
with_tests=OFF
[ "${1:-}" = --tests ] && with_tests=ON
jobs=$(nproc)
started=$SECONDS
stage() { echo "== $1 ($((SECONDS - started)) s)"; }

stage "Packages"
bash "$top/tools/install-deps.sh" windows

# apt-get source needs a deb-src entry: the same archive as the system's
# debian.sources, its stable suite and main component.
sources_entry=/etc/apt/sources.list.d/kestrune-deb-src.sources
if ! apt-get source --print-uris -qq zlib > /dev/null 2>&1; then
  uri=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  printf 'Types: deb-src\nURIs: %s\nSuites: bookworm\nComponents: main\nSigned-By: %s\n' \
    "${uri:-http://deb.debian.org/debian}" /usr/share/keyrings/debian-archive-keyring.gpg |
    "${sudo[@]}" tee "$sources_entry" > /dev/null
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
fi

cache=${XDG_CACHE_HOME:-$HOME/.cache}/kestrune-windows
packages=(zlib libpng1.6 freetype libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer googletest)

stage "Source packages"
# The version of each source package this Debian ships, from its .dsc's name
# (which leaves out an epoch, as zlib's "1:"); one look-up for all of them.
uris=$(apt-get source --print-uris -qq "${packages[@]}")
versions=()
for package in "${packages[@]}"; do
  version=$(sed -n "s/^'[^']*' ${package}_\(.*\)\.dsc .*/\1/p" <<< "$uris" | head -n 1)
  [ -n "$version" ] || { echo "no source package $package" >&2; exit 1; }
  versions+=("$package=$version")
  folder=$cache/sources/${package}_$version
  if [ ! -f "$folder/.complete" ]; then
    rm -rf "$folder"
    mkdir -p "$folder"
    # (apt warns that root downloads unsandboxed: that is expected here)
    (cd "$folder" && apt-get source -qq --download-only "$package" 2>&1 > /dev/null | grep -v unsandboxed) || true
    ls "$folder"/*.dsc > /dev/null
    touch "$folder/.complete"
  fi
done

# The libraries are keyed by the source versions, the toolchain file and the
# script that builds them: a change to any of these builds them anew.
key=$({ printf '%s\n' "${versions[@]}"; sha256sum < "$here/toolchain.cmake"; sha256sum < "$here/libraries.sh"; } |
  sha256sum | cut -c1-16)
libs=$cache/libs/$key
echo "libraries: $libs"
printf '%s\n' "${versions[@]}"

# Both forms at once: libraries.sh builds what they share once.
build_libraries() {
  local trees
  [ -f "$libs/shared/.complete" ] && [ -f "$libs/static/.complete" ] && return 0
  trees=$(mktemp -d)
  for entry in "${versions[@]}"; do
    package=${entry%%=*}
    dpkg-source -x "$cache/sources/${package}_${entry#*=}"/*.dsc "$trees/$package" > /dev/null 2>&1 ||
      { echo "cannot unpack $package" >&2; return 1; }
  done
  rm -rf "$libs/shared" "$libs/static"
  # (called in a condition, where set -e does not act: each failure returns)
  bash "$here/libraries.sh" "$trees" "$libs/shared" "$libs/static" "$here/toolchain.cmake" || return 1
  rm -rf "$trees"
  touch "$libs/shared/.complete" "$libs/static/.complete"
}

stage "Libraries, DLL and static forms"
build_libraries || exit 1

# A tree configured against other libraries (built anew under another key)
# is configured afresh: CMake would keep finding the old ones, whose package
# folders it holds in its cache.
configure() {  # form, options...
  local form=$1 fresh=()
  shift
  grep -Fqx "SDL2_DIR:PATH=$libs/$form/lib/cmake/SDL2" "$out/$form/CMakeCache.txt" 2> /dev/null ||
    fresh=(--fresh)
  cmake "${fresh[@]}" -S "$top" -B "$out/$form" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$here/toolchain.cmake" -DKESTRUNE_WIN_PREFIX="$libs/$form" "$@" > /dev/null
}
stage "Game, DLL form"
configure shared -DKESTRUNE_TESTS=OFF
cmake --build "$out/shared" -j "$jobs" --target kestrune
stage "Game, static form (tests: $with_tests)"
configure static -DKESTRUNE_TESTS=$with_tests -DCMAKE_EXE_LINKER_FLAGS=-static
cmake --build "$out/static" -j "$jobs"

stage "Zips"
version=$(cat "$out/static/package-version.txt")
bash "$here/package.sh" "$out/shared/kestrune.exe" "$libs/shared" "$out/kestrune-$version-win64.zip"
bash "$here/package.sh" "$out/static/kestrune.exe" "$libs/static" "$out/kestrune-$version-win64-static.zip"
stage "Done"
