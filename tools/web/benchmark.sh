#!/usr/bin/env bash
# The browser part of the benchmark: the game's page in Debian's headless
# Chromium on each screen of the battle, next to the minimal page and the
# floors (tools/web/benchmark.js says what each is), all built with the same
# emscripten and libraries (tools/web/build.sh, then tools/bench_minimal.cpp
# against the same prefix, in build-web/bench).
#
#   bash tools/web/benchmark.sh [label=FOLDER ...]
#
# Each label=FOLDER is another build of the page (a copy of an earlier
# build-web/) measured beside this one, round by round. Prints the tables
# and writes them to build-web/benchmark-web.md. Reports; never fails on a
# figure. CANVAS_FLOORS=0 leaves out the canvas floors (bench_canvas.html);
# ROUNDS=N sets the rounds (3).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
out=$top/build-web
export NODE_PATH=/usr/share/nodejs  # emscripten's tools, as in build.sh

bash "$top/tools/web/build.sh" > /dev/null
bash "$top/tools/install-deps.sh" webtest
web_tests=$top/tests/web
# shellcheck source=tests/web/serve-lib.sh
. "$web_tests/serve-lib.sh"
install_puppeteer "$web_tests"

# The minimal program against the libraries the game's build used.
libs=$(sed -n 's|^SDL2_DIR:PATH=\(.*\)/lib/cmake/SDL2$|\1|p' "$out/cmake/CMakeCache.txt")
[ -n "$libs" ] || { echo "no libraries in $out/cmake/CMakeCache.txt" >&2; exit 1; }
fresh=()
grep -Fqx "SDL2_DIR:PATH=$libs/lib/cmake/SDL2" "$out/bench/CMakeCache.txt" 2> /dev/null || fresh=(--fresh)
emcmake cmake "${fresh[@]}" -S "$top" -B "$out/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_TOOLS=ON \
  -DCMAKE_FIND_ROOT_PATH="$libs" -DCMAKE_PREFIX_PATH="$libs" > /dev/null
cmake --build "$out/bench" --target bench_minimal > /dev/null

make_work_folder
mkdir -p "$work/www/minimal"
cp "$out/bench/tools/bench_minimal.js" "$out/bench/tools/bench_minimal.wasm" "$out/bench/tools/bench_minimal.data" \
  "$top/tools/web/bench_minimal.html" "$top/tools/web/bench_canvas.html" "$work/www/minimal/"
ln -s "$out" "$work/www/site"
games=(game=site/)
for extra in "$@"; do
  label=${extra%%=*}
  ln -s "$(cd "${extra#*=}" && pwd)" "$work/www/$label"
  games+=("$label=$label/")
done

serve_folder "$work/www" "$work/server.log"

EMCC_VERSION="emscripten $(emcc --version | sed -n '1s/.* \([0-9][0-9.]*\) .*/\1/p')" NODE_PATH="$web_tests/node_modules" \
  node "$top/tools/web/benchmark.js" "http://127.0.0.1:$port/" "$out/benchmark-web.md" "${games[@]}"
cat "$out/benchmark-web.md"
echo "written to $out/benchmark-web.md"
