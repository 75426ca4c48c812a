#!/usr/bin/env bash
# Builds the Debian package: bash tools/package-deb.sh [OUTDIR]
# (default: the folder build-deb, which also holds its build). Configured as
# Debian builds its own packages: the executable in /usr/games, the data in
# /usr/share/kestrune, the compiler and linker flags of dpkg-buildflags
# (all hardening on, the build folder's path mapped away), the executable
# stripped; the same bytes from any folder, time, locale and umask.
# Prints the package's path.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash tools/install-deps.sh package
out=$(realpath -m "${1:-build-deb}")
build=$out/build
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CXXFLAGS LDFLAGS
mkdir -p "$out"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUNE_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games > /dev/null
quiet() { "$@" > "$out/log" 2>&1 || { cat "$out/log" >&2; exit 1; }; }
# The same bytes from every build: every member carries the release's time,
# and the installed files' modes do not follow the packager's umask.
SOURCE_DATE_EPOCH=$(cat "$build/source-date-epoch.txt")
export SOURCE_DATE_EPOCH
umask 022
quiet cmake --build "$build" -j "${JOBS:-$(nproc)}"
# cpack installs what the build made; the package goes to $out.
cd "$build"
quiet cpack -G DEB -B "$out"
ls "$out"/kestrune_*.deb
