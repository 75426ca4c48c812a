#!/usr/bin/env bash
# Installs the Debian packages that are missing for a task: play, test,
# bench, package, windows, web (the web build), webtest (its browser test),
# fresh (the fresh-root check) or reproducible (the reproducibility check).
# Each list is complete on a minimal Debian 12 (debootstrap's minbase with
# git, sudo and ca-certificates): tools/fresh-root.sh tries play, test and
# package there.
set -euo pipefail

build=(cmake g++ make pkg-config libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libx11-dev libxext-dev)
# The tests regenerate the art, music and font subset and compare them.
test=("${build[@]}" libgtest-dev python3 python3-pil python3-numpy fonttools vorbis-tools
      fonts-unifont xvfb x11-utils x11-apps xdotool imagemagick openbox)
# The install test also builds the Debian package (dpkg-shlibdeps of
# dpkg-dev and CPack's look at the executable with `file`) and checks it and
# the menu files with lintian, desktop-file-validate (desktop-file-utils)
# and appstreamcli (appstream); the window tests run under a window manager
# (openbox); the window test reads the window's
# properties with xprop (x11-utils); the manual page is shown by man (man-db).
test+=(dpkg-dev file lintian desktop-file-utils appstream man-db)
# Every shell script is checked with shellcheck (tools/check-scripts.sh).
test+=(shellcheck)
# xdpyinfo (x11-utils) tells when Xvfb is up; import (imagemagick) reads pixels,
# and xwd (x11-apps) those of a 30-bit screen.
# The scaled figures are taken under a window manager (openbox), on two
# cores (taskset, of util-linux).
bench=("${build[@]}" xvfb x11-utils xdotool imagemagick procps openbox util-linux)
# The Debian package: dpkg-buildflags and dpkg-shlibdeps (dpkg-dev); CPack
# finds the executables to hand dpkg-shlibdeps with `file`.
package=("${build[@]}" dpkg-dev file)
# The Windows cross-build (tools/windows): mingw-w64's posix compilers, the
# source packages' tools, Wine, and for its smoke run unzip, the X tools, a C
# compiler with Xlib for the window-closing helper and wrestool (icoutils),
# which reads the exe's icon, version resource and manifest; the installer
# is made by makensis (nsis, with its 64-bit Unicode stubs), and its test
# shows its Chinese pages in a locale made by localedef (locales).
windows=(cmake ninja-build dpkg-dev zip unzip g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
         mingw-w64-x86-64-dev binutils-mingw-w64-x86-64 wine wine64 xvfb x11-utils xdotool
         imagemagick gcc libx11-dev icoutils nsis locales)
# The web build (tools/web): Debian's emscripten, the source packages' tools;
# zlib is built by its own configure script and make. The browser test
# drives Debian's chromium; npm fetches its driver (a node of another
# origin that brings its own npm is taken as it is, see below).
web=(emscripten cmake ninja-build make dpkg-dev zip)
webtest=("${web[@]}" chromium python3 npm)
# The reproducibility check (tools/reproducible.sh): every artifact's build,
# the clock moved on (faketime), a locale made for the second build
# (localedef, of locales in the Windows list), and the archives' listings
# (unzip's zipinfo).
reproducible=("${package[@]}" "${windows[@]}" "${web[@]}" faketime unzip)
# The fresh-root check (tools/fresh-root.sh): the minimal root, git for the
# clone it hands the root, an X server outside the root and its tools.
fresh=(mmdebstrap git xvfb x11-utils xdotool)

case "${1:-}" in
  play) wanted=("${build[@]}") ;;
  test) wanted=("${test[@]}") ;;
  bench) wanted=("${bench[@]}") ;;
  package) wanted=("${package[@]}") ;;
  windows) wanted=("${windows[@]}") ;;
  web) wanted=("${web[@]}") ;;
  webtest) wanted=("${webtest[@]}") ;;
  fresh) wanted=("${fresh[@]}") ;;
  reproducible) wanted=("${reproducible[@]}") ;;
  *) echo "usage: $0 play|test|bench|package|windows|web|webtest|fresh|reproducible" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  # node from its makers' own packages carries npm and conflicts with Debian's
  [ "$package" = npm ] && command -v npm > /dev/null && continue
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# sudo resets the environment: the front end is named on its command line,
# so that no debconf dialog stops a user at a terminal.
as_root=(env DEBIAN_FRONTEND=noninteractive)
[ "$(id -u)" -eq 0 ] || as_root=(sudo DEBIAN_FRONTEND=noninteractive)
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
