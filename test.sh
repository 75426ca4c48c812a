#!/usr/bin/env bash
# Builds the game and runs every test, headless (SDL's dummy video and audio
# drivers; the window test starts its own X server). Without GoogleTest the
# configure step fails: the tests are never skipped.
# Prints the build's warnings and errors, the output of each failing test and
# a short summary; the whole build and test output is kept in
# BUILD_DIR/test.log. JOBS sets how many compilers and tests run at once
# (default: every core).
set -euo pipefail
cd "$(dirname "$0")"
bash tools/install-deps.sh test
build=${BUILD_DIR:-build}
jobs=${JOBS:-$(nproc)}
read -ra cmake_args <<< "${CMAKE_ARGS:-}"  # options separated by spaces
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUNE_TESTS=ON -DKESTRUNE_TOOLS=ON \
  "${cmake_args[@]}" > /dev/null
log=$build/test.log
echo "Building in $build with $jobs jobs (the whole output: $log)"
built=0
cmake --build "$build" -j "$jobs" > "$log" 2>&1 || built=$?
# Everything but the progress lines: warnings, errors, the failing command.
grep -v '^\[ *[0-9]*%\]' "$log" || true
if ((built != 0)); then
  echo "The build failed (exit status $built): $log holds its whole output."
  exit "$built"
fi

echo "Running the tests, $jobs at a time"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
tested=0
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs" --timeout 300 \
  >> "$log" 2>&1 || tested=$?
# ctest's line for each test that did not pass, with the output that follows
# it (up to the next test's line), then ctest's own summary.
awk '/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / { shown = $0 !~ /  Passed +[0-9.]+ sec$/ }
     /^ +Start +[0-9]+: / { shown = 0 }
     /^[0-9]+% tests passed/ { shown = 0; summary = 1 }
     shown || summary { print }' "$log"
if ((tested != 0)); then
  echo "Some tests failed (ctest's exit status $tested): $log holds every test's output."
  exit "$tested"
fi
echo "The whole output: $log"
