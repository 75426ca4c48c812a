#!/usr/bin/env bash
# Shared by the window test, the screenshots and the benchmark: a private X
# server and helpers to look at what the game's window shows.

# Starts Xvfb on a free display and exports DISPLAY; stops it on exit. Xvfb
# picks the display itself (-displayfd) and writes its number once it is
# ready, so two scripts starting at the same moment never share one. The
# screen is XVFB_SIZE (default 1024x768) with 24 bits a pixel, or XVFB_DEPTH's;
# XVFB_OPTIONS adds options of Xvfb's own (such as -extension MIT-SHM).
start_xvfb() {
  local ready n="" depth=${XVFB_DEPTH:-24} options
  read -ra options <<< "${XVFB_OPTIONS:-}"
  ready=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${XVFB_SIZE:-1024x768}x$depth" -nolisten tcp "${options[@]}" 3> "$ready" > /dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do  # one write of "N\n" once the server is up
    n=$(head -n 1 "$ready")
    [ -n "$n" ] && break
    sleep 0.1
  done
  rm -f "$ready"
  if [ -n "$n" ]; then
    export DISPLAY=":$n"
    if xdpyinfo > /dev/null 2>&1; then
      trap 'kill $XVFB_PID 2>/dev/null' EXIT
      return 0
    fi
  fi
  kill "$XVFB_PID" 2>/dev/null
  echo "Xvfb did not start" >&2
  return 1
}

# Starts openbox on the server and waits (at most 5 s) until it owns the
# screen, which it shows by setting its check window; its pid in WM_PID.
start_openbox() {
  openbox > /dev/null 2>&1 &
  WM_PID=$!
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id' && break
    sleep 0.1
  done
}

# Stops the window manager (if one was started) and the X server, and waits
# for both, so that the next server starts on a quiet machine.
stop_xvfb_and_wm() {
  [ -n "${WM_PID:-}" ] && kill "$WM_PID" 2> /dev/null && wait "$WM_PID" 2> /dev/null
  WM_PID=
  kill "$XVFB_PID" 2> /dev/null
  wait "$XVFB_PID" 2> /dev/null
}

# Waits until a window with the game's title is mapped.
wait_for_window() {
  timeout 20 xdotool search --sync --onlyvisible --name "^Kestrune" > /dev/null
}

# The colour of one pixel of the screen as "r,g,b".
screen_pixel() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p' | head -n 1
}

# Window pixels to screen pixels: with no window manager the centred
# 800 x 600 window stands at (112, 84) on the 1024 x 768 screen.
# shellcheck disable=SC2034  # read by the scripts that source this file
WINDOW_X=112 WINDOW_Y=84

# What the game's window shows in a rectangle of it, as raw 8-bit R, G, B
# bytes, at any depth of the screen (tools/xwd-rgb.py).
window_rgb() {  # x y w h
  local id
  id=$(xdotool search --onlyvisible --name "^Kestrune" | head -n 1)
  [ -n "$id" ] || return 1
  xwd -id "$id" -silent | /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/xwd-rgb.py" "$@"
}

# The colour of one pixel of the game's window as "r,g,b", read as above.
window_pixel() {  # x y
  window_rgb "$1" "$2" 1 1 | od -An -tu1 | awk '{print $1 "," $2 "," $3}'
}
