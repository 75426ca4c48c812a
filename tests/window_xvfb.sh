#!/usr/bin/env bash
# The real window under an X server: the battle shows, the keys reach the
# game, and SIGTERM ends it through the orderly shutdown with code 0.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
exe=${1:?usage: window_xvfb.sh path/to/kestrune}
. "$top/tools/xvfb-lib.sh"
start_xvfb || exit 1
work=$(mktemp -d)
trap 'kill $XVFB_PID 2>/dev/null; rm -rf "$work"' EXIT

cd "$top" || exit 1
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$exe" > "$work/out" 2> "$work/err" &
game=$!
failures=0
expect_pixel() {  # window x, window y, expected r,g,b, what it shows
  local got tries=0
  got=$(screen_pixel $((WINDOW_X + $1)) $((WINDOW_Y + $2)))
  while [ "$got" != "$3" ] && [ $tries -lt 50 ]; do  # a busy machine may be slow
    sleep 0.1
    tries=$((tries + 1))
    got=$(screen_pixel $((WINDOW_X + $1)) $((WINDOW_Y + $2)))
  done
  if [ "$got" != "$3" ]; then
    echo "FAIL: $4: pixel ($1, $2) is $got, expected $3"
    failures=$((failures + 1))
  else
    echo "ok: $4"
  fi
}

wait_for_window || { echo "FAIL: no window"; exit 1; }
expect_pixel 331 360 255,255,255 "enemy-turn box border"
expect_pixel 402 374 255,0,0 "heart in the box"
expect_pixel 5 550 0,0,0 "black background"
# The opening enemy turn lasts two seconds.
expect_pixel 138 380 255,255,255 "menu box border in the player's turn"
expect_pixel 155 520 255,0,0 "heart on the FIGHT button"
xdotool key Right
expect_pixel 295 520 255,0,0 "heart on the ACT button after Right"

kill -TERM "$game"
wait "$game"
status=$?
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status"; failures=$((failures + 1)); }
tail -n 1 "$work/err" | grep -qx "INFO: SDL2 Quit" ||
  { echo "FAIL: the shutdown log does not end with SDL2 Quit"; failures=$((failures + 1)); }
grep -q "INFO: Destroy Texture RedHeart" "$work/err" ||
  { echo "FAIL: no texture lines in the shutdown log"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $((failures > 0))
