#!/usr/bin/env bash
# The unit tests of the Windows build (tools/windows/build.sh --tests), run by
# ctest through Wine (the toolchain file's CMAKE_CROSSCOMPILING_EMULATOR) with
# SDL's dummy drivers, in a Wine prefix and an X server of their own.
# usage: unit-tests.sh [ctest options...]
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$top/build-windows/static
grep -qx 'KESTRUNE_TESTS:BOOL=ON' "$build/CMakeCache.txt" 2> /dev/null ||
  { echo "no Windows test build: run tools/windows/build.sh --tests first" >&2; exit 1; }

. "$top/tools/windows/wine-lib.sh"
start_private_wine || exit 1
# A persistent wineserver and one finished program first: otherwise the
# services Wine starts in the background inherit the pipe through which
# CMake's test discovery reads the program's output, and discovery waits on
# it until its timeout.
wineserver -p
timeout 60 wine cmd /c exit > /dev/null 2>&1

# As test.sh does: the dummy drivers for every test program.
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
failed_log=$build/Testing/Temporary/LastTestsFailed.log
rm -f "$failed_log"  # only this run's failures are tried again
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "${JOBS:-$(nproc)}" --timeout 300 "$@"
code=$?
[ "$code" -eq 0 ] && exit 0

# Now and then (2 runs in about 8, one case each time) a test program under
# Wine ends within 0.01 s without a line of output, and passes when run
# again; the same cases pass natively and under the sanitizers. The cases
# that failed are tried once more and named; a case that fails again fails
# the run. Without a list of failures (no tests, a stopped run) the run fails.
[ -s "$failed_log" ] || exit "$code"
echo "note: tried again under Wine after failing:" >&2
sed 's/^[0-9]*:/  /' "$failed_log" >&2
ctest --test-dir "$build" --output-on-failure --rerun-failed --timeout 300
