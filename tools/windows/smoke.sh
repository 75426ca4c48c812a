#!/usr/bin/env bash
# The Windows zips under Wine, each unpacked and started from its own folder
# (after a look at the exe's icon and version resource and at README.txt)
# in a private X server, with its own Wine prefix and a null ALSA device (so
# Wine's real audio path opens): the window shows the game's title, the
# status line and the buttons are drawn pixel for pixel as the Linux build
# draws them in the same run, Right highlights ACT, and the window's close
# message (WM_DELETE_WINDOW) ends the game with exit 0 and the same shutdown
# log as on Linux. Every wait has a timeout.
# usage: smoke.sh ZIP... (default: the two zips of tools/windows/build.sh)
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
linux_exe=${LINUX_EXE:-$top/build/kestrune}
zips=("$@")
[ ${#zips[@]} -gt 0 ] || zips=("$top"/build-windows/kestrune-*-win64*.zip)
[ -f "${zips[0]}" ] || { echo "no zip: run tools/windows/build.sh first" >&2; exit 1; }
bash "$top/tools/install-deps.sh" windows || exit 1

if [ ! -x "$linux_exe" ]; then  # the Linux reference, built as play.sh builds it
  bash "$top/tools/install-deps.sh" play || exit 1
  cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null || exit 1
  cmake --build "$top/build" -j "${JOBS:-$(nproc)}" --target kestrune || exit 1
fi

. "$top/tools/windows/wine-lib.sh"
start_private_wine || exit 1
gcc -O2 -o "$work/close_window" "$top/tools/windows/close_window.c" -lX11 || exit 1

title="Kestrune 设计者：Quillon 开发者：Harrow17"
region_x=130 region_y=455 region_w=545 region_h=95  # the status line and the buttons
failures=0 passes=0
check() {  # condition (0 or 1), what it shows, detail on failure
  if [ "$1" -eq 0 ]; then echo "ok: $2"; passes=$((passes + 1))
  else echo "FAIL: $2${3:+: $3}"; failures=$((failures + 1)); fi
}

# The game's window (its X id), once mapped, within 30 seconds.
find_window() {
  timeout 30 xdotool search --sync --onlyvisible --name "^Kestrune" 2> /dev/null | head -n 1
}
# Window pixel to "r,g,b", for the window at ($win_x, $win_y).
window_pixel() { screen_pixel $((win_x + $1)) $((win_y + $2)); }
# Waits up to 10 seconds for a window pixel to take a colour.
wait_pixel() {  # x, y, r,g,b
  for _ in $(seq 100); do
    [ "$(window_pixel "$1" "$2")" = "$3" ] && return 0
    sleep 0.1
  done
  return 1
}
capture() {  # file: the region of the window
  import -window root -crop "${region_w}x${region_h}+$((win_x + region_x))+$((win_y + region_y))" \
    +repage "$1" 2> /dev/null
}
differing_pixels() {  # two pictures: the number of pixels that differ
  compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1
}
# Waits up to 30 seconds for the game to end; sets status to its exit
# status, or to "timeout" (and kills it).
wait_exit() {
  for _ in $(seq 300); do
    if ! kill -0 "$game" 2> /dev/null; then
      wait "$game"
      status=$?
      return
    fi
    sleep 0.1
  done
  kill -KILL "$game" 2> /dev/null
  status=timeout
}
# The shutdown log: from the first destroyed texture to the end, without the
# carriage returns of Windows' text-mode output.
shutdown_log() { tr -d '\r' < "$1" | sed -n '/^INFO: Destroy Texture/,$p'; }

# Runs one build in its folder, to the player's turn, then Right; leaves the
# two captures in $work/NAME-fight.png and $work/NAME-act.png.
run_game() {  # name, folder, command...
  local name=$1 folder=$2 window geometry
  shift 2
  (cd "$folder" && exec "$@" > "$work/$name.out" 2> "$work/$name.err") &
  game=$!
  window=$(find_window)
  if [ -z "$window" ]; then
    check 1 "$name: the window appears"
    kill -KILL "$game" 2> /dev/null
    return 1
  fi
  geometry=$(xwininfo -id "$window")
  win_x=$(sed -n 's/.*Absolute upper-left X: *//p' <<< "$geometry")
  win_y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<< "$geometry")
  local size
  size=$(sed -n 's/.*Width: *//p' <<< "$geometry")x$(sed -n 's/.*Height: *//p' <<< "$geometry")
  check "$([ "$size" = 800x600 ]; echo $?)" "$name: the window is 800 x 600" "$size"
  local shown
  shown=$(xdotool getwindowname "$window")
  check "$([ "$shown" = "$title" ]; echo $?)" "$name: the window's title" "\"$shown\""
  # The opening enemy turn lasts two seconds; then the heart is on FIGHT.
  wait_pixel 155 520 255,0,0
  check $? "$name: the player's turn, heart on FIGHT"
  sleep 0.5  # the status line settles with the turn's first frames
  capture "$work/$name-fight.png"
  # With no window manager, Wine's window gets the keyboard only when given it.
  xdotool windowfocus --sync "$window" 2> /dev/null
  xdotool key Right
  wait_pixel 295 520 255,0,0
  check $? "$name: Right moves the heart to ACT"
  sleep 0.5
  capture "$work/$name-act.png"
  "$work/close_window" "$window"
  wait_exit
  check "$([ "$status" = 0 ]; echo $?)" "$name: the close message ends it with exit 0" "status $status"
}

# The exe's icon is the heart of packaging/icons/kestrune.ico, every size
# pixel for pixel; its version resource names the product, its version and
# what it is (read with wrestool and icotool of icoutils).
check_exe_resources() {  # name, exe
  local name=$1 exe=$2 version=${1#kestrune-} strings
  version=${version%%-win64*}
  # (icotool names the pictures after the icon file: the same name for both)
  mkdir -p "$work/icon/$name/exe" "$work/icon/$name/source"
  wrestool -x --type=14 "$exe" > "$work/icon/$name/exe/kestrune.ico" 2> /dev/null
  cp "$top/packaging/icons/kestrune.ico" "$work/icon/$name/source/"
  for from in exe source; do
    icotool -x -o "$work/icon/$name/$from" "$work/icon/$name/$from/kestrune.ico" 2> /dev/null
  done
  [ "$(find "$work/icon/$name/source" -name '*.png' | wc -l)" -gt 0 ] &&
    diff -r -x "*.ico" "$work/icon/$name/source" "$work/icon/$name/exe" > /dev/null 2>&1 &&
    [ "$(icotool -l "$work/icon/$name/exe/kestrune.ico")" = "$(icotool -l "$top/packaging/icons/kestrune.ico")" ]
  check $? "$name: the exe's icon is the heart, $(icotool -l "$top/packaging/icons/kestrune.ico" |
    sed -n 's/.*--width=\([0-9]*\).*/\1/p' | tr '\n' ' ')pixels"
  # the version resource's strings are UTF-16: one a line
  strings=$(wrestool -x --raw --type=16 "$exe" 2> /dev/null | iconv -c -f UTF-16LE -t UTF-8 2> /dev/null |
    tr -s '\0' '\n')
  # (each key follows its entry's binary length and type words)
  value() { grep -a -A1 -E "(^|[^[:alnum:]])$1\$" <<< "$strings" | tail -n 1; }
  check "$([ "$(value ProductName)" = Kestrune ]; echo $?)" "$name: the version resource's product name" \
    "$(value ProductName)"
  check "$([ "$(value FileVersion)" = "$version" ] &&
    [ "$(value ProductVersion)" = "${version#*-} ${version%%-*}" ]; echo $?)" \
    "$name: the version resource's version ($version)" "$(value FileVersion), $(value ProductVersion)"
  check "$([[ "$(value FileDescription)" == "Kestrune: "* ]]; echo $?)" \
    "$name: the version resource's description" "$(value FileDescription)"
  # The application manifest, resource 1 of type 24: per-monitor DPI
  # awareness (version 2, else 1), run as whoever starts it, Windows 7 to 11.
  local manifest missing=""
  manifest=$(wrestool -x --raw --type=24 --name=1 "$exe" 2> /dev/null)
  for phrase in '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>' \
                '>true/pm</dpiAware>' 'level="asInvoker"' '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' \
                '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}'; do
    grep -qF "$phrase" <<< "$manifest" || missing+=" $phrase"
  done
  check "$([ -z "$missing" ]; echo $?)" "$name: the manifest asks for per-monitor DPI, asInvoker, Windows 7 to 11" \
    "missing$missing"
}
# The player's README.txt: Windows' line ends, the keys with the
# controller's, the console, quitting, silent play, and licences that are
# where it says.
check_readme() {  # name, unpacked folder
  local name=$1 readme=$2/README.txt lines crlf phrase missing=""
  lines=$(wc -l < "$readme" 2> /dev/null || echo 0)
  crlf=$(grep -c $'\r$' "$readme" 2> /dev/null)
  check "$([ "$lines" -gt 0 ] && [ "$lines" = "$crlf" ]; echo $?)" \
    "$name: README.txt, every line ending in CR LF" "$crlf of $lines lines"
  for phrase in "arrow keys" Enter "X or Escape" "A or Start" "Back" "console window" \
                "close button" "playing without sound" "LICENSE.txt" "font-OFL.txt" "${name}" \
                F10 F11 resized fullscreen "game controller" "message box" NEWS.txt; do
    grep -qF "$phrase" "$readme" 2> /dev/null || missing+=" \"$phrase\""
  done
  [ -f "$2/LICENSE.txt" ] && [ -f "$2/licenses/font-OFL.txt" ] || missing+=" (the licence files)"
  [ "$(tr -d '\r' < "$2/NEWS.txt" 2> /dev/null)" = "$(cat "$top/NEWS")" ] || missing+=" (NEWS.txt as NEWS)"
  check "$([ -z "$missing" ]; echo $?)" \
    "$name: README.txt names the keys, F10, F11, resizing, the controller, the console, the message box, quitting, silent play, the licences and NEWS.txt" \
    "missing$missing"
}

echo "== Linux reference"
run_game linux "$top" env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$linux_exe"
[ -s "$work/linux-act.png" ] || { echo "FAIL: no Linux reference"; exit 1; }
shutdown_log "$work/linux.err" > "$work/linux.shutdown"

for zip in "${zips[@]}"; do
  name=$(basename "$zip" .zip)
  echo "== $name under Wine"
  unzip -q "$zip" -d "$work/unpacked" || { check 1 "$name: unzip"; continue; }
  # A console accompanies the window: the exe is built for the console subsystem.
  headers=$(x86_64-w64-mingw32-objdump -p "$work/unpacked/$name/kestrune.exe")
  grep -q '(Windows CUI)' <<< "$headers"
  check $? "$name: a console-subsystem exe"
  check_exe_resources "$name" "$work/unpacked/$name/kestrune.exe"
  check_readme "$name" "$work/unpacked/$name"
  run_game "$name" "$work/unpacked/$name" wine kestrune.exe || continue
  for screen in fight act; do
    different=$(differing_pixels "$work/linux-$screen.png" "$work/$name-$screen.png")
    check "$([ "$different" = 0 ]; echo $?)" \
      "$name: status line and buttons ($screen) as on Linux" "$different pixels differ"
  done
  shutdown_log "$work/$name.err" > "$work/$name.shutdown"
  if [ -s "$work/$name.shutdown" ] && cmp -s "$work/linux.shutdown" "$work/$name.shutdown"; then
    check 0 "$name: the whole shutdown log, as on Linux ($(wc -l < "$work/$name.shutdown") lines)"
  else
    check 1 "$name: the whole shutdown log, as on Linux"
    diff "$work/linux.shutdown" "$work/$name.shutdown" | head -n 20
  fi
  tail -n 1 "$work/$name.shutdown" | grep -qx "INFO: SDL2 Quit"
  check $? "$name: the log ends with SDL2 Quit"
  # The null device opens through Wine's WASAPI: no audio error and no
  # fallback to SDL's dummy audio driver in what the game printed.
  ! grep -qi "audio endpoint\|audio format\|dummy" "$work/$name.err" "$work/$name.out"
  check $? "$name: the audio device opened"
  rm -rf "$work/unpacked"
done
# A failed start-up (a missing sound) as a player who double-clicks the exe
# sees it: Explorer gives a console program a console of its own, which
# closes with it, so the game also shows SDL's text and the step and file in
# a message box (tools/windows/double_click.c starts it so, reads the box
# and presses OK), then exits with the same code. Started from a console, or
# with its output redirected, it shows none and exits at once with the same
# lines.
echo "== a failed start-up, double-clicked and from a console"
zip=${zips[0]}
name=$(basename "$zip" .zip)
unzip -q "$zip" -d "$work/unpacked"
rm "$work/unpacked/$name/resources/Sounds/menuconfirm.wav"
sdl_text="Couldn't open resources/Sounds/menuconfirm.wav"
file_line="kestrune: could not load the sound resources/Sounds/menuconfirm.wav"
x86_64-w64-mingw32-gcc-posix -O2 -municode -o "$work/double_click.exe" "$top/tools/windows/double_click.c" ||
  exit 1
(cd "$work/unpacked/$name" && timeout 60 wine kestrune.exe > "$work/failed.out" 2> "$work/failed.err")
redirected=$?
[ "$(tr -d '\r' < "$work/failed.out")" = "$sdl_text" ] && [ "$(tr -d '\r' < "$work/failed.err" | tail -n 1)" = "$file_line" ]
check $? "$name: redirected, a failed start-up prints SDL's text and the file's line (exit $redirected)" \
  "$(cat "$work/failed.out" "$work/failed.err")"
double_click() { (cd "$work/unpacked/$name" && timeout 60 wine "$work/double_click.exe" "$@" 30 kestrune.exe | tr -d '\r'); }
seen=$(double_click)
code=$(sed -n 's/^exit: //p' <<< "$seen")
[ "$(grep '^box: ' <<< "$seen")" = "box: $sdl_text||$file_line" ] && [ -n "$code" ] &&
  [ $((code & 255)) = "$redirected" ]
check $? "$name: double-clicked, the failed start-up shows SDL's text, the step and the file in a box, then exits $code" \
  "$seen"
# (here the game prints into the helper's own output: SDL's text has no
# line end, so the helper's last line follows it)
seen=$(double_click --console)
code=$(sed -n 's/.*exit: \(-\{0,1\}[0-9]*\)$/\1/p' <<< "$seen")
! grep -q '^box: ' <<< "$seen" && [ -n "$code" ] && [ $((code & 255)) = "$redirected" ]
check $? "$name: from a console, the failed start-up shows no box and exits $code" "$seen"
rm -rf "$work/unpacked"

# Without an audio device (no null ALSA device: Wine's WASAPI then finds no
# endpoint) the game plays silently on SDL's dummy audio driver, says so in
# its log, and closes as usual.
echo "== without an audio device"
zip=${zips[0]}
name=$(basename "$zip" .zip)
unzip -q "$zip" -d "$work/unpacked"
rm "$HOME/.asoundrc"
(cd "$work/unpacked/$name" && exec wine kestrune.exe > "$work/silent.out" 2> "$work/silent.err") &
game=$!
outcome=timeout
for _ in $(seq 300); do
  kill -0 "$game" 2> /dev/null || { wait "$game"; outcome="exit $?"; break; }
  window=$(xdotool search --onlyvisible --name "^Kestrune" 2> /dev/null | head -n 1)
  [ -n "$window" ] && { outcome=window; break; }
  sleep 0.1
done
case "$outcome" in
  window)
    "$work/close_window" "$window"
    wait_exit
    check "$([ "$status" = 0 ]; echo $?)" "$name: plays without an audio device, closes with exit 0" \
      "status $status"
    grep -q "No sound device could be opened (.*): playing without sound" "$work/silent.err"
    check $? "$name: says it plays without sound" ;;
  *) check 1 "$name: without an audio device" "$outcome"; kill -KILL "$game" 2> /dev/null ;;
esac

timeout 20 wineserver -k 2> /dev/null
echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
