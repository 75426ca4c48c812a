#!/usr/bin/env bash
# The web build's browser test: Debian's headless chromium, driven by
# puppeteer-core (pinned in package-lock.json), loads the page from a local
# server on 127.0.0.1 and compares it with the desktop build: the frames at
# the README's screenshot moments (web_reference_frames, headless) and the
# log of a whole battle (the desktop game under Xvfb, keys from xdotool);
# then the page around the game (tests/web/page_test.js).
# usage: tests/web/run.sh   (after tools/web/build.sh; LINUX_BUILD=build)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
here=$top/tests/web
site=$top/build-web
linux=$top/${LINUX_BUILD:-build}
cd "$top"
bash tools/install-deps.sh webtest
bash tools/install-deps.sh test
[ -f "$site/kestrune.wasm" ] || { echo "no web build in $site: run tools/web/build.sh" >&2; exit 1; }

# shellcheck source=tests/web/serve-lib.sh
. "$here/serve-lib.sh"
install_puppeteer "$here"

cmake -S . -B "$linux" -DKESTRUNE_TESTS=ON > /dev/null
cmake --build "$linux" -j "${JOBS:-$(nproc)}" --target kestrune web_reference_frames > /dev/null
make_work_folder

echo "== Desktop pictures of the moments"
mkdir -p "$work/reference"
"$linux/tests/web_reference_frames" "$here/moments.txt" "$work/reference"

echo "== Desktop log of the soup battle (Xvfb)"
(
  # shellcheck source=tools/xvfb-lib.sh
  . tools/xvfb-lib.sh
  start_xvfb
  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$linux/kestrune" > /dev/null 2> "$work/linux.err" &
  game=$!
  wait_for_window
  sleep 3.0
  for key in Right Right Return Right Return; do xdotool key "$key"; sleep 0.15; done
  sleep 4.0
  xdotool key Return
  wait "$game"
)
grep '^INFO: ' "$work/linux.err" > "$work/linux.log"

# The same page with one file missing from its data (the file's name in the
# data's table of contents, changed): a picture, and a sound.
# The page's files alone: build-web/ holds the build's tree and zip too.
mkdir -p "$work/www"
page=$(echo "$site"/kestrune-*-web)
[ -f "$page/index.html" ] || { echo "no page folder in $site: run tools/web/build.sh" >&2; exit 1; }
ln -s "$page" "$work/www/site"
without() {  # folder, the file's path in the data
  mkdir -p "$work/www/$1"
  cp -r "$page"/* "$work/www/$1/"
  sed "s|$2|${2%?}X|" "$page/kestrune.js" > "$work/www/$1/kestrune.js"
  if cmp -s "$page/kestrune.js" "$work/www/$1/kestrune.js"; then
    echo "$2 is not in kestrune.js" >&2
    exit 1
  fi
  bash tools/web/offline.sh "$work/www/$1" > /dev/null
}
without no-picture /resources/Sprites/Germany/GermanyR1.png
without no-sound /resources/Sounds/Voices/uifont.wav
# For the page test: the web zip unpacked under a longer path (index.html at
# its root), the build less one file, the build whose wasm the test's own
# server sends as a page, and a page that hosts the game in a frame.
mkdir -p "$work/www/games"
python3 -m zipfile -e "$(echo "$site"/kestrune-*-web.zip)" "$work/www/games/kestrune/"
[ -f "$work/www/games/kestrune/index.html" ] || { echo "the web zip has no index.html at its root" >&2; exit 1; }
linked_without() {  # folder, the file left out ("" for none)
  mkdir -p "$work/www/$1"
  for file in "$page"/*; do
    [ "${file##*/}" = "$2" ] || ln -s "$file" "$work/www/$1/"
  done
}
linked_without no-data kestrune.data
linked_without no-wasm kestrune.wasm
linked_without no-script kestrune.js
linked_without wrong-type ""
cp "$here/frame.html" "$work/www/"

serve_folder "$work/www" "$work/server.log"

status=0
echo "== Browser test"
node "$here/browser_test.js" "http://127.0.0.1:$port/" "$work/reference" "$work/linux.log" \
  "$here/moments.txt" || status=1
echo "== Page test"
node "$here/page_test.js" "http://127.0.0.1:$port/" "$work/www" || status=1
[ "$status" = 0 ]
