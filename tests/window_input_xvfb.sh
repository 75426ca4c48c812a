#!/usr/bin/env bash
# The real window under an X server, with the mouse moving over it without a
# pause (far more moves a second than the game has frames): a key still
# reaches the game while the moves keep coming, and so does SIGTERM, which
# SDL turns into the close button's quit. If each move took a frame, the key
# and the quit would wait behind a backlog that grows as long as the mouse
# moves, and neither would be seen before the moves stop.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
exe=${1:?usage: window_input_xvfb.sh path/to/kestrune}
. "$top/tools/xvfb-lib.sh"
start_xvfb || exit 1
work=$(mktemp -d)
mover=
trap '[ -n "$mover" ] && kill $mover 2>/dev/null; kill $XVFB_PID 2>/dev/null; rm -rf "$work"' EXIT

cd "$top" || exit 1
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$exe" > "$work/out" 2> "$work/err" &
game=$!
failures=0
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}

# Waits (at most 5 s, for a busy machine) until a window pixel shows the
# colour "r,g,b", while the mouse is still moving; 1 when it never does.
pixel_while_moving() {
  local tries=0
  while [ $tries -lt 50 ] && kill -0 "$mover" 2>/dev/null; do
    [ "$(screen_pixel $((WINDOW_X + $1)) $((WINDOW_Y + $2)))" = "$3" ] && kill -0 "$mover" 2>/dev/null &&
      return 0
    sleep 0.1
    tries=$((tries + 1))
  done
  return 1
}

# Moves the pointer to and fro over the window, 200 moves to one xdotool run,
# with a click and a wheel turn between runs, for at most 30 s.
start_mover() {
  local moves=() i
  for i in $(seq 0 99); do
    moves+=(mousemove $((250 + i * 4)) $((200 + i * 3)) mousemove $((650 - i * 4)) $((500 - i * 2)))
  done
  (
    end=$((SECONDS + 30))
    while [ $SECONDS -lt $end ]; do
      xdotool "${moves[@]}" click 1 click 4
    done
  ) &
  mover=$!
}

wait_for_window || { echo "FAIL: no window"; exit 1; }
# The opening enemy turn lasts two seconds; then the heart stands on FIGHT.
tries=0
until [ "$(screen_pixel $((WINDOW_X + 155)) $((WINDOW_Y + 520)))" = "255,0,0" ] || [ $tries -ge 50 ]; do
  sleep 0.1
  tries=$((tries + 1))
done
[ $tries -lt 50 ] || fail "the heart never stood on the FIGHT button"

start_mover
sleep 1  # a second of moves: a backlog of thousands, had each move taken a frame
xdotool key Right
if pixel_while_moving 295 520 255,0,0; then
  echo "ok: Right moves the heart to ACT while the mouse keeps moving"
else
  fail "the heart did not reach ACT while the mouse was moving"
fi
xdotool key Right
if pixel_while_moving 435 520 255,0,0; then
  echo "ok: a second Right moves it on to ITEM while the mouse keeps moving"
else
  fail "the heart did not reach ITEM while the mouse was moving"
fi

kill -TERM "$game"
tries=0
while kill -0 "$game" 2>/dev/null && kill -0 "$mover" 2>/dev/null && [ $tries -lt 50 ]; do
  sleep 0.1
  tries=$((tries + 1))
done
if kill -0 "$game" 2>/dev/null; then
  fail "SIGTERM did not end the game while the mouse was moving"
  kill -KILL "$game"
fi
wait "$game"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
tail -n 1 "$work/err" | grep -qx "INFO: SDL2 Quit" || fail "the shutdown log does not end with SDL2 Quit"
kill "$mover" 2>/dev/null
[ "$failures" -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $((failures > 0))
