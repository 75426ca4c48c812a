#!/usr/bin/env bash
# The screens most players have, on X servers with a window manager
# (openbox): 1920 x 1080, 1366 x 768 and 3840 x 2160. On each, F10 steps the
# window through the sizes that fit, F11 fills the screen at the largest 4:3
# size (the X server's pixels are the reference scaling of the 1x frame),
# the window manager sizes and maximises the window and the picture refits
# with no stale pixel, and Return pressed just after F10 or F11 is taken on
# the frame it came (at 60, 13 and 6 frames a second).
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
tests=${1:?usage: window_screens_xvfb.sh path/to/test_window_x11}
. "$top/tools/xvfb-lib.sh"
cd "$top" || exit 1
failures=0
trap stop_xvfb_and_wm EXIT

CASES='Rates/WindowOnX11.StepsWithF10AndFillsTheScreenWithF11/*:Rates/WindowOnX11.RefitsWhenTheWindowManagerSizesIt/*:Rates/KeysOnX11.*'
CASE_COUNT=7  # two window cases at 60 and 6, the keys at 60, 13 and 6
for size in 1920x1080 1366x768 3840x2160; do
  XVFB_SIZE=$size start_xvfb || { echo "FAIL: $size: no Xvfb"; failures=$((failures + 1)); continue; }
  start_openbox
  out=$(SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$tests" --gtest_filter="$CASES" 2>&1)
  status=$?
  stop_xvfb_and_wm
  # Skipped would mean the X server was not used.
  if [ $status -ne 0 ] || ! echo "$out" | grep -q "^\[  PASSED  \] $CASE_COUNT tests"; then
    echo "$out"
    echo "FAIL: $size"
    failures=$((failures + 1))
  else
    echo "ok: $size"
  fi
done
[ $failures -eq 0 ] || exit 1
echo "every screen shown as it should be"
