#!/usr/bin/env bash
# Installs the Debian packages that are missing for a task: play, test,
# bench, package, windows, web (the web build) or webtest (its browser test).
set -euo pipefail

build=(cmake g++ make pkg-config libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev)
# The tests regenerate the art, music and font subset and compare them.
test=("${build[@]}" libgtest-dev python3 python3-pil python3-numpy fonttools vorbis-tools
      fonts-unifont xvfb x11-utils x11-apps xdotool imagemagick)
# The install test also builds the Debian package and checks it and the
# menu files with lintian, desktop-file-validate (desktop-file-utils) and
# appstreamcli (appstream).
test+=(dpkg-dev lintian desktop-file-utils appstream)
# Every shell script is checked with shellcheck (tools/check-scripts.sh).
test+=(shellcheck)
# xdpyinfo (x11-utils) tells when Xvfb is up; import (imagemagick) reads pixels,
# and xwd (x11-apps) those of a 30-bit screen.
bench=("${build[@]}" xvfb x11-utils xdotool imagemagick procps)
# The Debian package: dpkg-buildflags and dpkg-shlibdeps (dpkg-dev).
package=("${build[@]}" dpkg-dev)
# The Windows cross-build (tools/windows): mingw-w64's posix compilers, the
# source packages' tools, Wine, and for its smoke run the X tools and a C
# compiler with Xlib for the window-closing helper.
windows=(cmake ninja-build dpkg-dev zip g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
         mingw-w64-x86-64-dev binutils-mingw-w64-x86-64 wine wine64 xvfb x11-utils xdotool
         imagemagick gcc libx11-dev)
# The web build (tools/web): Debian's emscripten, the source packages' tools;
# its browser test drives Debian's chromium (npm, which comes with node, fetches its driver).
web=(emscripten cmake ninja-build dpkg-dev zip)
webtest=("${web[@]}" chromium python3)

case "${1:-}" in
  play) wanted=("${build[@]}") ;;
  test) wanted=("${test[@]}") ;;
  bench) wanted=("${bench[@]}") ;;
  package) wanted=("${package[@]}") ;;
  windows) wanted=("${windows[@]}") ;;
  web) wanted=("${web[@]}") ;;
  webtest) wanted=("${webtest[@]}") ;;
  *) echo "usage: $0 play|test|bench|package|windows|web|webtest" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
