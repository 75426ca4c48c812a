#!/usr/bin/env bash
# Builds the game and runs every test, headless (SDL's dummy video and audio
# drivers; the window test starts its own X server). Without GoogleTest the
# configure step fails: the tests are never skipped.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/install-deps.sh test
build=${BUILD_DIR:-build}
read -ra cmake_args <<< "${CMAKE_ARGS:-}"  # options separated by spaces
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUNE_TESTS=ON -DKESTRUNE_TOOLS=ON \
  "${cmake_args[@]}" > /dev/null
cmake --build "$build" -j "$(nproc)"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)" --timeout 300
