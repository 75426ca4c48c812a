#!/usr/bin/env bash
# A long run of the real game, to see that memory and open files stay flat.
#
#   bash tools/soak.sh [minutes] [seconds between samples] [frame rate]
#                      (defaults: 10, 30, 60)
#
# Builds in build-bench (Release), starts the game in a private Xvfb with the
# audio on SDL's dummy driver (the mixer open and the music playing), and
# presses keys with xdotool the whole time: the item grid, ACT, MERCY, then
# FIGHT, after which the enemy's turns go on without end while the arrows
# steer the heart. Every sample reads the process's resident memory, its
# peak, its open file descriptors and its threads from /proc. With
# SOAK_VIDEO=dummy it runs on SDL's dummy video driver instead, with no keys.
# Prints the samples as a Markdown table and writes them to
# build-bench/soak.md. It reports; it never passes or fails on a figure.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-10}
interval=${2:-30}
rate=${3:-60}
video=${SOAK_VIDEO:-x11}
build="$top/build-bench"

bash "$top/tools/install-deps.sh" bench
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_TESTS=OFF > /dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target kestrune > /dev/null

. "$top/tools/xvfb-lib.sh"
[ "$video" = x11 ] && start_xvfb
work=$(mktemp -d)
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2> /dev/null
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT

cd "$top"
SDL_VIDEODRIVER=$video SDL_AUDIODRIVER=dummy "$build/kestrune" "$rate" > "$work/out" 2> "$work/err" &
game_pid=$!

alive() { kill -0 "$game_pid" 2> /dev/null; }
press() { if [ "$video" = x11 ] && alive && xdotool key "$@"; then sleep 0.25; fi; }

# The opening enemy turn runs two seconds; then the commands, FIGHT last.
if [ "$video" = x11 ]; then
  wait_for_window
  sleep 3
  press Right Right Return Down Right Right Up Escape     # the item grid, both pages
  press Left Return Return x                              # ACT
  press Right Right Return Return                         # MERCY and its reply
  press Left Left Left Return Return                      # FIGHT: the bar starts, then stops
  sleep 3
  # The battle box's white border where only the enemy's turn draws it.
  [ "$(screen_pixel $((WINDOW_X + 331)) $((WINDOW_Y + 360)))" = 255,255,255 ] ||
    echo "note: the enemy's turn was not seen after FIGHT" >&2
else
  sleep 3  # start-up and the opening turn
fi

field() { awk -v f="$2:" '$1 == f { print $2 }' "/proc/$1/status"; }
arrows=(Left Up Right Down)
start=$(date +%s)
end=$((start + $(awk -v m="$minutes" 'BEGIN { printf "%d", m * 60 }')))
table="| minute | resident memory (kB) | peak resident (kB) | open file descriptors | threads |
|---:|---:|---:|---:|---:|"
sample() {
  local elapsed
  elapsed=$(awk -v s="$(($(date +%s) - start))" 'BEGIN { printf "%.1f", s / 60 }')
  table+="
| $elapsed | $(field "$game_pid" VmRSS) | $(field "$game_pid" VmHWM) | $(find "/proc/$game_pid/fd" -mindepth 1 -maxdepth 1 | wc -l) | $(field "$game_pid" Threads) |"
}
sample
next=$((start + interval))
i=0
while [ "$(date +%s)" -lt "$end" ]; do
  alive || { echo "the game ended after $(($(date +%s) - start)) s:" >&2; cat "$work/out" "$work/err" >&2; exit 1; }
  if [ "$video" = x11 ]; then
    # A held arrow for a moment, then the next one: the heart circles the box.
    xdotool keydown "${arrows[i % 4]}"; sleep 0.4; xdotool keyup "${arrows[i % 4]}"
    i=$((i + 1))
  else
    sleep 0.4
  fi
  if [ "$(date +%s)" -ge "$next" ]; then sample; next=$((next + interval)); fi
done
sample
kill -TERM "$game_pid"
code=0
wait "$game_pid" || code=$?
game_pid=""

header="## Soak

$(date -u +%Y-%m-%d), $(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo), $(. /etc/os-release && echo "$PRETTY_NAME").
$minutes minutes at $rate frames per second, video driver $video, audio on SDL's dummy driver; $i arrow presses after the commands; exit status $code after SIGTERM."
echo "$header"
echo
echo "$table"
printf '%s\n\n%s\n' "$header" "$table" > "$build/soak.md"
echo
echo "written to $build/soak.md"
