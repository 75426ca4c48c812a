#!/usr/bin/env bash
# Builds the game and starts it. Any argument is the target frame rate.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/install-deps.sh play
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j "$(nproc)"
exec build/kestrune "$@"  # from the folder that holds resources/
