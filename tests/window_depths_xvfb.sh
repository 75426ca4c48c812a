#!/usr/bin/env bash
# The window on X screens of other depths than 24 bits. On a 30-bit screen
# the window's own framebuffer gives no software renderer: the game makes it
# through SDL's texture framebuffer instead, says so in one log line, shows
# the player's turn as it does on a 24-bit screen (the status line and the
# buttons pixel for pixel) and ends in order on SIGTERM. On an 8-bit screen
# neither way gives a renderer: start-up stops with the renderer's code
# (-3, seen as 253), printing nothing.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
exe=${1:?usage: window_depths_xvfb.sh path/to/kestrune}
. "$top/tools/xvfb-lib.sh"
work=$(mktemp -d)
cd "$top" || exit 1

# start_xvfb stops its server on exit; this also removes the work folder.
start_screen() {  # depth
  XVFB_DEPTH=$1 start_xvfb || return 1
  trap 'kill "$XVFB_PID" 2>/dev/null; rm -rf "$work"' EXIT
}
trap 'rm -rf "$work"' EXIT

FALLBACK_LINE="INFO: The window's own framebuffer gave no renderer (Couldn't find matching render driver): drawing through SDL's texture framebuffer instead"
# The status line and the command buttons: still in the player's turn, while
# the enemy above breathes and the box's text is a random one.
STILL_AREA=(0 455 800 145)

# A sanitizer build checks no leaks where they are not the game's: on the
# 30-bit screen SDL loads Mesa's software rasteriser for its texture
# framebuffer and unloads it at shutdown, after which LeakSanitizer counts
# what the rasteriser's own variables held (240 bytes in 3 blocks, in no
# module it can name; with the unloading stubbed out nothing leaks); the
# 8-bit start-up fails, which releases nothing on purpose.
NO_LEAK_CHECK="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

failures=0
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}

expect_window_pixel() {  # x, y, expected r,g,b, what it shows, depth
  local got tries=0
  got=$(window_pixel "$1" "$2")
  while [ "$got" != "$3" ] && [ $tries -lt 50 ]; do  # a busy machine may be slow
    sleep 0.1
    tries=$((tries + 1))
    got=$(window_pixel "$1" "$2")
  done
  if [ "$got" != "$3" ]; then
    fail "$5 bits: $4: pixel ($1, $2) is $got, expected $3"
  else
    echo "ok: $5 bits: $4"
  fi
}

stop_xvfb() {
  kill "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null
}

# The game on a screen of the depth, into the player's turn; what it shows
# of the still area goes to $work/still-DEPTH.rgb, its log to $work/err-DEPTH.
# A server that a loaded machine leaves unreachable while the game starts
# (seen once in a sanitizer run: neither the game's window nor xdotool
# reached it) tells nothing about the screen: the game is tried again on a
# new server, at most five times, a second apart.
play_on_depth() {
  local depth=$1 game status attempt shown=false asan=${ASAN_OPTIONS:-}
  [ "$depth" -eq 30 ] && asan=$NO_LEAK_CHECK
  for attempt in 1 2 3 4 5; do
    start_screen "$depth" || { fail "no Xvfb at $depth bits"; return; }
    ASAN_OPTIONS=$asan SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$exe" > "$work/out-$depth" \
      2> "$work/err-$depth" &
    game=$!
    if wait_for_window; then shown=true; break; fi
    xdpyinfo > /dev/null 2>&1 && break
    echo "$depth bits: the X server could not be reached (attempt $attempt)"
    kill -KILL "$game" 2> /dev/null
    wait "$game" 2> /dev/null
    stop_xvfb
    sleep 1  # the load that caused it passes
  done
  if $shown; then
    expect_window_pixel 331 360 255,255,255 "enemy-turn box border" "$depth"
    expect_window_pixel 402 374 255,0,0 "heart in the box" "$depth"
    # The opening enemy turn lasts two seconds.
    expect_window_pixel 138 380 255,255,255 "menu box border in the player's turn" "$depth"
    expect_window_pixel 155 520 255,0,0 "heart on the FIGHT button" "$depth"
    expect_window_pixel 5 550 0,0,0 "black background" "$depth"
    window_rgb "${STILL_AREA[@]}" > "$work/still-$depth.rgb" || fail "$depth bits: no picture"
  else
    fail "$depth bits: no window"
  fi
  kill -TERM "$game"
  wait "$game"
  status=$?
  [ "$status" -eq 0 ] || fail "$depth bits: exit status $status"
  [ -s "$work/out-$depth" ] && fail "$depth bits: printed $(head -c 200 "$work/out-$depth")"
  tail -n 1 "$work/err-$depth" | grep -qx "INFO: SDL2 Quit" ||
    fail "$depth bits: the shutdown log does not end with SDL2 Quit"
  stop_xvfb
}

play_on_depth 24
play_on_depth 30
grep -qxF "$FALLBACK_LINE" "$work/err-24" && fail "24 bits: the fallback was taken"
[ "$(grep -cxF "$FALLBACK_LINE" "$work/err-30")" -eq 1 ] ||
  fail "30 bits: not one line saying the fallback was taken"
if [ -s "$work/still-24.rgb" ] && cmp -s "$work/still-24.rgb" "$work/still-30.rgb"; then
  echo "ok: 30 bits: the status line and the buttons are those of 24 bits"
else
  fail "30 bits: the status line and the buttons differ from those of 24 bits"
fi

# 8 bits a pixel (a colour-map screen): no renderer either way. A game that
# could not reach the X server at all ("x11 not available", seen once in a
# loaded CI run, the server up a moment before) tells nothing about the
# screen: it is tried again on a new server, at most five times, a second apart.
play_on_8_bits() {
  local attempt
  for attempt in 1 2 3 4 5; do
    start_screen 8 || { fail "no Xvfb at 8 bits"; return; }
    ASAN_OPTIONS=$NO_LEAK_CHECK SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy timeout 60 "$exe" \
      > "$work/out-8" 2> "$work/err-8"
    status=$?
    stop_xvfb
    if [ "$status" -ne 255 ] || ! grep -qF "x11 not available" "$work/out-8"; then break; fi
    echo "8 bits: the game could not reach the X server (attempt $attempt)"
    sleep 1  # the load that caused it passes
  done
  if [ "$status" -eq 253 ]; then echo "ok: 8 bits: exit status 253"; else fail "8 bits: exit status $status"; fi
  [ -s "$work/out-8" ] && fail "8 bits: printed $(head -c 200 "$work/out-8")"
  grep -qF "Loading picture" "$work/err-8" && fail "8 bits: pictures were loaded"
}
play_on_8_bits

[ "$failures" -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $((failures > 0))
