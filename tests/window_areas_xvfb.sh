#!/usr/bin/env bash
# Drawing areas smaller than the picture, the picture's own and just past it,
# on real X servers: the window sized from outside by xdotool (without a
# window manager, and through openbox) and F11 on a screen of that size (with
# openbox), at 24 and 16 bits and with MIT-SHM off (SDL then sends with plain
# image requests). On every frame of a checked battle the X server shows the
# whole redraw of what fits, and the game plays on (an X error would end it).
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
tests=${1:?usage: window_areas_xvfb.sh path/to/test_window_x11 [GROUP: outside24|outside16|outsidenoshm|outsidewm|small|large|depths]}
group=${2:-all}  # CTest runs the groups side by side
. "$top/tools/xvfb-lib.sh"
cd "$top" || exit 1
failures=0
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}

trap stop_xvfb_and_wm EXIT

# One run of the test program on a server made as asked: the case, what the
# server is (for the messages), then Xvfb's size, depth and extra options.
# A run whose program could not reach the new server at all ("x11 not
# available": nothing of the game ran; seen now and then with several servers
# starting at once) tells nothing: it is tried on a new server, three times
# at most.
run_case() {  # case, label, size, depth, window manager (yes/no), Xvfb options...
  local case=$1 label=$2 size=$3 depth=$4 with_wm=$5 out status tries=0
  shift 5
  while :; do
    XVFB_SIZE=$size XVFB_DEPTH=$depth XVFB_OPTIONS="$*" start_xvfb || { fail "$label: no Xvfb"; return; }
    [ "$with_wm" = yes ] && start_openbox
    out=$(SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$tests" --gtest_filter="DrawingAreaOnX11.$case" 2>&1)
    status=$?
    stop_xvfb_and_wm
    tries=$((tries + 1))
    if [ $status -eq 0 ] || [ $tries -ge 3 ] || ! echo "$out" | grep -qx "x11 not available"; then break; fi
    echo "note: $label: the X server could not be reached; tried again on a new one"
  done
  if [ $status -ne 0 ] || ! echo "$out" | grep -q '^\[  PASSED  \] 1 test'; then
    echo "$out"
    fail "$label"
  else
    echo "ok: $label"
  fi
}

wanted() { [ "$group" = all ] || [ "$group" = "$1" ]; }

# The window sized from outside, on a screen all of it fits.
# (each takes about 40 s, minutes under ASan: a group of its own)
wanted outside24 && run_case WindowSizedFromOutside "sized from outside, 24 bits" 1024x768 24 no
wanted outside16 && run_case WindowSizedFromOutside "sized from outside, 16 bits" 1024x768 16 no
wanted outsidenoshm &&
  run_case WindowSizedFromOutside "sized from outside, no MIT-SHM" 1024x768 24 no -extension MIT-SHM
wanted outsidewm && run_case WindowSizedFromOutside "sized by openbox, 24 bits" 1024x768 24 yes
# F11 on screens of each size (Xvfb's smallest screens are larger than 1 x 1).
for size in 320x240 480x320 600x450 720x576 780x580 799x599 800x600 801x601; do
  case $size in 32*|48*|60*|72*) part=small ;; *) part=large ;; esac
  wanted "$part" && run_case FullscreenOnTheScreen "F11 on $size, 24 bits" "$size" 24 yes
done
if wanted depths; then
  run_case FullscreenOnTheScreen "F11 on 480x320, 16 bits" 480x320 16 yes
  run_case FullscreenOnTheScreen "F11 on 600x450, no MIT-SHM" 600x450 24 yes -extension MIT-SHM
fi
[ $failures -eq 0 ] || exit 1
echo "all drawing areas shown whole"
