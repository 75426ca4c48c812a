#!/usr/bin/env bash
# Plays the game in a private X server, presses keys as a player would and
# saves what the window shows to docs/screenshots/ for the README.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash tools/install-deps.sh test
cmake -S . -B build > /dev/null && cmake --build build -j "${JOBS:-$(nproc)}" --target kestrune
. tools/xvfb-lib.sh
start_xvfb
out=docs/screenshots
mkdir -p "$out"

shot() { import -window root -crop "800x600+$WINDOW_X+$WINDOW_Y" +repage "$out/$1.png"; }
keys() { for key in "$@"; do xdotool key "$key"; sleep 0.15; done; }

# Each run starts a fresh battle.
play() {
  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy build/kestrune > /dev/null 2>&1 &
  game=$!
  wait_for_window
}
stop() { kill -TERM "$game"; wait "$game" || true; }

play
sleep 1.0 && shot battle         # the opening enemy turn
sleep 5.0 && shot menu           # the player's turn, the text typed out
keys Return Return && sleep 0.6 && shot attack
stop

play
sleep 3.0 && keys Right Right Return Right && sleep 0.3 && shot items
keys Return && sleep 4.0 && shot gameover  # the poisoned soup
stop
echo "screenshots in $out"
