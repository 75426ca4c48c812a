#!/usr/bin/env bash
# Builds the game and starts it. Any argument is the target frame rate.
# Only the game is built (no tests, no benchmark tools), so playing needs
# neither GoogleTest nor the test tools.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/install-deps.sh play
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUNE_TESTS=OFF > /dev/null
cmake --build build -j "${JOBS:-$(nproc)}" --target kestrune
exec build/kestrune "$@"  # from the folder that holds resources/
