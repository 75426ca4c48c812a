# Shared by the window test, the screenshots and the benchmark: a private X
# server and helpers to look at what the game's window shows.

# Starts Xvfb on a free display and exports DISPLAY; stops it on exit.
start_xvfb() {
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp > /dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do
      xdpyinfo > /dev/null 2>&1 && { trap 'kill $XVFB_PID 2>/dev/null' EXIT; return 0; }
      sleep 0.1
    done
    kill "$XVFB_PID" 2>/dev/null
  done
  echo "no free display for Xvfb" >&2
  return 1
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
WINDOW_X=112
WINDOW_Y=84
