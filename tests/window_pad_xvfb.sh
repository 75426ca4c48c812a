#!/usr/bin/env bash
# A game controller on a real X server: the game's window has the focus, and
# SDL's virtual controller steers the battle without the background hint the
# headless tests need; with the X server's keyboard (xdotool) it holds a
# direction together.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
tests=${1:?usage: window_pad_xvfb.sh path/to/test_gamepad}
. "$top/tools/xvfb-lib.sh"
start_xvfb || exit 1
cd "$top" || exit 1
out=$(SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$tests" \
  --gtest_filter='GamepadFocusOnX11.*' 2>&1)
status=$?
echo "$out"
[ $status -eq 0 ] || exit 1
# Skipped would mean the X server was not used.
echo "$out" | grep -q '^\[  PASSED  \] 2 tests' || { echo "FAIL: the test did not run on X"; exit 1; }
