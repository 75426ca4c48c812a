#!/usr/bin/env bash
# The Windows build, cross-compiled on Debian 12: installs what is missing,
# gets the libraries' Debian source packages, builds them once per version
# (cached outside the clone), builds the game against them and makes
#   build-windows/kestrune-VERSION-win64.zip         kestrune.exe and its DLLs
#   build-windows/kestrune-VERSION-win64-static.zip  one static kestrune.exe
#   build-windows/kestrune-VERSION-win64-setup.exe   the installer of the first
# With --tests it also builds the unit tests (static form, in
# build-windows/static) for tools/windows/unit-tests.sh.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
here=$top/tools/windows
out=$top/build-windows
with_tests=OFF
[ "${1:-}" = --tests ] && with_tests=ON
jobs=${JOBS:-$(nproc)}; export CMAKE_BUILD_PARALLEL_LEVEL=$jobs  # the libraries' builds too
started=$SECONDS
stage() { echo "== $1 ($((SECONDS - started)) s)"; }

stage "Packages"
bash "$top/tools/install-deps.sh" windows

cache=${XDG_CACHE_HOME:-$HOME/.cache}/kestrune-windows
packages=(zlib libpng1.6 freetype libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer)
[ "$with_tests" = OFF ] || packages+=(googletest)

stage "Source packages"
# shellcheck source=tools/debian-sources.sh
source "$top/tools/debian-sources.sh"
debian_sources "$cache" "${packages[@]}"

# The libraries are keyed by the source versions, the toolchain file and the
# script that builds them: a change to any of these builds them anew.
library_versions=$(printf '%s\n' "${versions[@]}" | grep -v '^googletest=')
key=$({ echo "$library_versions"; sha256sum < "$here/toolchain.cmake"; sha256sum < "$here/libraries.sh"; } |
  sha256sum | cut -c1-16)
libs=$cache/libs/$key
echo "libraries: $libs"
echo "$library_versions"

# Both forms at once: libraries.sh builds what they share once.
build_libraries() {
  local trees
  [ -f "$libs/shared/.complete" ] && [ -f "$libs/static/.complete" ] && return 0
  trees=$(mktemp -d)
  for entry in $library_versions; do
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

# GoogleTest, for the unit tests only: into the static prefix, once per
# version (the marker holds it).
build_googletest() {
  local tree entry
  entry=$(printf '%s\n' "${versions[@]}" | grep '^googletest=')
  [ "$(cat "$libs/static/.googletest-complete" 2> /dev/null)" = "$entry" ] && return 0
  tree=$(mktemp -d)
  dpkg-source -x "$cache/sources/googletest_${entry#*=}"/*.dsc "$tree/googletest" > /dev/null 2>&1 ||
    { echo "cannot unpack googletest" >&2; return 1; }
  if ! { cmake -S "$tree/googletest" -B "$tree/build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release \
           -DCMAKE_TOOLCHAIN_FILE="$here/toolchain.cmake" -DKESTRUNE_WIN_PREFIX="$libs/static" \
           -DCMAKE_INSTALL_PREFIX="$libs/static" -DBUILD_GMOCK=OFF -DBUILD_SHARED_LIBS=OFF &&
         cmake --build "$tree/build" --target install; } > "$tree/log" 2>&1; then
    tail -n 40 "$tree/log"
    return 1
  fi
  rm -rf "$tree"
  echo "$entry" > "$libs/static/.googletest-complete"
}
if [ "$with_tests" = ON ]; then
  stage "GoogleTest (--tests)"
  build_googletest || exit 1
fi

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

# Every file made carries the release's time, and strip writes it into the
# PE headers: two builds give the same bytes.
SOURCE_DATE_EPOCH=$(cat "$out/static/source-date-epoch.txt")
export SOURCE_DATE_EPOCH
stage "Zips"
version=$(cat "$out/static/file-version.txt")  # 1.8-indev: no tilde in file names
rm -f "$out"/*.zip "$out"/*-setup.exe  # the tests take every zip here: none of an older version
bash "$here/package.sh" "$out/shared/kestrune.exe" "$libs/shared" "$out/kestrune-$version-win64.zip"
bash "$here/package.sh" "$out/static/kestrune.exe" "$libs/static" "$out/kestrune-$version-win64-static.zip"
stage "Installer"
bash "$here/installer.sh" "$out/kestrune-$version-win64.zip" "$out/kestrune-$version-win64-setup.exe"
stage "Done"
