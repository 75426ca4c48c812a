#!/usr/bin/env bash
# Installs the Debian packages that are missing for a task: play, test or bench.
set -euo pipefail

build=(cmake g++ make pkg-config libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev)
# The tests regenerate the art, music and font subset and compare them.
test=("${build[@]}" libgtest-dev python3 python3-pil python3-numpy fonttools vorbis-tools
      fonts-unifont xvfb x11-utils xdotool imagemagick)
# xdpyinfo (x11-utils) tells when Xvfb is up; import (imagemagick) reads pixels.
bench=("${build[@]}" xvfb x11-utils xdotool imagemagick procps)

case "${1:-}" in
  play) wanted=("${build[@]}") ;;
  test) wanted=("${test[@]}") ;;
  bench) wanted=("${bench[@]}") ;;
  *) echo "usage: $0 play|test|bench" >&2; exit 2 ;;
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
