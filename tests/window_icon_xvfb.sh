#!/usr/bin/env bash
# The window as a desktop sees it, under an X server, read with xprop: its
# class (WM_CLASS) is the one the desktop entry names in StartupWMClass, and
# its icon (_NET_WM_ICON) is the heart of resources/, pixel for pixel. An icon
# file that is missing, damaged, not a PNG or too large for an icon is
# logged, the window has no icon, and the game plays and ends as usual.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
exe=$(realpath "${1:?usage: window_icon_xvfb.sh path/to/kestrune}")
. "$top/tools/xvfb-lib.sh"
start_xvfb || exit 1
work=$(mktemp -d)
trap 'kill $XVFB_PID 2>/dev/null; rm -rf "$work"' EXIT
ICON=resources/Sprites/UI/kestrune_icon.png
DESKTOP=$top/packaging/org.kestrune.kestrune.desktop.in

failures=0 passes=0
check() {  # condition (0 or 1), what it shows, detail on failure
  if [ "$1" -eq 0 ]; then echo "ok: $2"; passes=$((passes + 1))
  else echo "FAIL: $2${3:+: $3}"; failures=$((failures + 1)); fi
}

wm_class=$(sed -n 's/^StartupWMClass=//p' "$DESKTOP")
check "$([ -n "$wm_class" ]; echo $?)" "the desktop entry names a StartupWMClass"
# _NET_WM_ICON: width, height, then one 0xAARRGGBB number a pixel, row by row.
expected_icon=$(/usr/bin/python3 -c '
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGBA")
words = [im.width, im.height] + [a << 24 | r << 16 | g << 8 | b for r, g, b, a in im.getdata()]
print(", ".join(map(str, words)))' "$top/$ICON")

# Each case and whether the window then has the icon.
CASES=("intact icon" "missing none" "truncated none" "not-a-png none" "too-large none")
# What a case does to the icon file in a copy of resources/.
change_icon() {  # case, file
  case $1 in
    intact) ;;
    missing) rm -f "$2" ;;
    truncated) truncate -s 100 "$2" ;;
    not-a-png) echo 'not a picture' > "$2" ;;
    # a header that declares 30000 x 30000 pixels
    too-large) printf '\0\0\x75\x30\0\0\x75\x30' | dd of="$2" bs=1 seek=16 conv=notrunc status=none ;;
  esac
}
for ((i = 0; i < ${#CASES[@]}; i++)); do
  read -r name outcome <<< "${CASES[i]}"
  folder=$work/case$i
  mkdir -p "$folder"
  cp -r "$top/resources" "$folder/"
  change_icon "$name" "$folder/$ICON"
  (cd "$folder" && exec env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$exe" > "$work/out" 2> "$work/err") &
  game=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name "^Kestrune" 2> /dev/null | head -n 1)
  if [ -z "$window" ]; then
    check 1 "$name: the window appears" "$(tail -n 3 "$work/err")"
    kill -KILL "$game" 2> /dev/null
    continue
  fi
  class=$(xprop -id "$window" WM_CLASS)
  check "$([ "$class" = "WM_CLASS(STRING) = \"$wm_class\", \"$wm_class\"" ]; echo $?)" \
    "$name: the window's class is the desktop entry's StartupWMClass ($wm_class)" "$class"
  shown=$(xprop -id "$window" -f _NET_WM_ICON 32c _NET_WM_ICON)
  logged=$(grep -c "INFO: The window icon $ICON could not be loaded (.*): the window has no icon of its own" "$work/err")
  if [ "$outcome" = icon ]; then
    check "$([ "$shown" = "_NET_WM_ICON(CARDINAL) = $expected_icon" ]; echo $?)" \
      "$name: _NET_WM_ICON is the heart of $ICON, pixel for pixel" "$(head -c 120 <<< "$shown")"
    check "$([ "$logged" -eq 0 ]; echo $?)" "$name: nothing about the icon in the log"
  else
    check "$([ "$shown" = "_NET_WM_ICON:  not found." ]; echo $?)" "$name: the window has no icon" \
      "$(head -c 120 <<< "$shown")"
    check "$([ "$logged" -eq 1 ]; echo $?)" "$name: the log says the icon could not be loaded" \
      "$(grep -i icon "$work/err")"
  fi
  # The battle goes on: the opening enemy turn hands over to the menu.
  wait_pixel_ok=1
  for _ in $(seq 50); do
    [ "$(screen_pixel $((WINDOW_X + 155)) $((WINDOW_Y + 520)))" = 255,0,0 ] && { wait_pixel_ok=0; break; }
    sleep 0.1
  done
  check "$wait_pixel_ok" "$name: the battle reaches the player's turn"
  kill -TERM "$game"
  wait "$game"
  status=$?
  check "$([ "$status" -eq 0 ] && tail -n 1 "$work/err" | grep -qx "INFO: SDL2 Quit"; echo $?)" \
    "$name: SIGTERM ends it through the shutdown with 0" "status $status"
done
echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
