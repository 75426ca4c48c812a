#!/usr/bin/env bash
# The window on a real X server with a window manager (openbox): covered,
# hidden, minimised and moved, it shows exactly the whole redraw of the frame
# (also the frame during which a cover goes); an X error about a window that
# is gone does not end the game; every frame of a battle at 60, 30, 144 and 6
# frames a second shows its whole redraw, the parts put from the game's
# shared memory, and again on a server without MIT-SHM (plain requests and
# SDL's update). (Its sizes, F10 and F11: tests/window_screens_xvfb.sh.)
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
tests=${1:?usage: window_present_xvfb.sh path/to/test_window_x11}
. "$top/tools/xvfb-lib.sh"
XVFB_SIZE=3840x2160 start_xvfb || exit 1
openbox > /dev/null 2>&1 &
wm=$!
trap 'kill $wm $XVFB_PID 2>/dev/null' EXIT
for _ in $(seq 50); do  # the manager owns the screen once it has set its check window
  xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id' && break
  sleep 0.1
done
cd "$top" || exit 1
out=$(SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$tests" --gtest_filter='Rates/WindowOnX11.ShowsTheWholeRedraw*:PartsOnX11.*:LateExposureOnX11.*:XErrorsOnX11.*:Rates/EveryFrameOnX11.*' 2>&1)
status=$?
echo "$out"
[ $status -eq 0 ] || exit 1
# Skipped would mean the X server was not used.
echo "$out" | grep -q '^\[  PASSED  \] 9 tests' || { echo "FAIL: the tests did not run on X"; exit 1; }

# The parts again on a server that shares no memory with the game.
kill $wm $XVFB_PID 2>/dev/null
wait $wm $XVFB_PID 2>/dev/null
XVFB_OPTIONS="-extension MIT-SHM" start_xvfb || exit 1
trap 'kill $XVFB_PID 2>/dev/null' EXIT
out=$(SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$tests" --gtest_filter='PartsOnX11.*:Rates/EveryFrameOnX11.*' 2>&1)
status=$?
echo "$out"
[ $status -eq 0 ] || exit 1
echo "$out" | grep -q '^\[  PASSED  \] 5 tests' || { echo "FAIL: the tests without MIT-SHM did not run on X"; exit 1; }
