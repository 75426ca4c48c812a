#!/usr/bin/env bash
# The game's cost, next to the cheapest program that shows its window.
#
#   bash tools/benchmark.sh [folder that holds resources/]   (default: the repo)
#
# Builds in build-bench (Release), then
#  1. runs bench_frames: the work of one frame in each screen state, in
#     process and headless, next to an empty frame;
#  2. under a private Xvfb, runs the real game and tools/bench_minimal one
#     after the other, each at 60 frames per second with the audio device open
#     on SDL's dummy audio driver (the mixer opens, decodes and mixes the music
#     with no sound card), and measures their CPU share of one core, their
#     peak resident memory and their start-up time to the first presented
#     frame.
# Prints the figures as Markdown and writes them to build-bench/benchmark.md.
# It reports; it never passes or fails on a figure.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
run_dir=$(cd "${1:-$top}" && pwd)
[ -d "$run_dir/resources" ] || { echo "no resources/ folder in $run_dir" >&2; exit 2; }
build="$top/build-bench"

WARM_UP_S=4         # the opening enemy turn (2 s) and the menu's text typing (1.4 s) pass first
WINDOW_S=10         # each CPU share is taken over this many seconds
STARTUP_RUNS=5      # start-ups per program; the median is reported
ENEMY_TURN_WAIT_S=3 # the missed attack ends 1.7 s after the bar starts

# --- Tools -------------------------------------------------------------------
bash "$top/tools/install-deps.sh" bench

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_TESTS=OFF -DKESTRUNE_TOOLS=ON > /dev/null
cmake --build "$build" -j "$(nproc)" --target kestrune bench_frames bench_minimal bench_first_present > /dev/null
game="$build/kestrune"
minimal="$build/tools/bench_minimal"
shim="$build/tools/libbench_first_present.so"

# --- 1. Frame work, in process -------------------------------------------------
cd "$run_dir"
frames_table=$("$build/tools/bench_frames")
echo "$frames_table"
echo

# --- 2. Whole process, under Xvfb ----------------------------------------------
. "$top/tools/xvfb-lib.sh"
start_xvfb
work=$(mktemp -d)
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2> /dev/null
  kill "$XVFB_PID" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT

ticks_per_second=$(getconf CLK_TCK)
now_ns() { date +%s%N; }

# utime + stime of the whole process (every thread, live or ended), in ticks.
# The fields are counted after the command name's closing parenthesis.
cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }

# Per cent of one core that the process used over WINDOW_S seconds from now.
cpu_share() {
  local ticks0 ticks1 wall0 wall1
  ticks0=$(cpu_ticks "$1"); wall0=$(now_ns)
  sleep "$WINDOW_S"
  ticks1=$(cpu_ticks "$1"); wall1=$(now_ns)
  awk -v t="$((ticks1 - ticks0))" -v hz="$ticks_per_second" -v ns="$((wall1 - wall0))" \
    'BEGIN { printf "%.2f", 100 * t / hz / (ns / 1e9) }'
}

status_field() { awk -v f="$2:" '$1 == f { print $2 }' "/proc/$1/status"; }

# Starts a program with the first-present shim; sets program_pid and
# startup_ms (launch to the return of its first SDL_RenderPresent).
launch() {
  rm -f "$work/present"
  local launched
  launched=$(now_ns)
  BENCH_FIRST_PRESENT_FILE="$work/present" LD_PRELOAD="$shim" \
    SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$1" > "$work/out" 2> "$work/err" &
  program_pid=$!
  for _ in $(seq 400); do
    [ -s "$work/present" ] && break
    kill -0 "$program_pid" 2> /dev/null || { echo "$1 ended before its first frame" >&2; cat "$work/out" "$work/err" >&2; exit 1; }
    sleep 0.05
  done
  [ -s "$work/present" ] || { echo "$1 presented no frame in 20 s" >&2; exit 1; }
  startup_ms=$(awk -v a="$launched" -v b="$(cat "$work/present")" 'BEGIN { printf "%.1f", (b - a) / 1e6 }')
}

# SIGTERM reaches SDL as a quit event: both programs shut down in order.
stop_program() {
  local code=0
  kill -TERM "$program_pid"
  wait "$program_pid" || code=$?
  program_pid=""
  [ "$code" -eq 0 ] || echo "note: $1 exited with $code" >&2
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Start-up, alternating the two programs so that both see the same caches.
: > "$work/startup_game"
: > "$work/startup_minimal"
for _ in $(seq "$STARTUP_RUNS"); do
  launch "$minimal"; echo "$startup_ms" >> "$work/startup_minimal"; stop_program bench_minimal
  launch "$game"; echo "$startup_ms" >> "$work/startup_game"; stop_program kestrune
done
startup_minimal=$(median < "$work/startup_minimal")
startup_game=$(median < "$work/startup_game")

# The minimal program: nothing changes on its screen, one window serves.
launch "$minimal"
sleep "$WARM_UP_S"
cpu_minimal=$(cpu_share "$program_pid")
rss_minimal=$(status_field "$program_pid" VmHWM)
threads_minimal=$(status_field "$program_pid" Threads)
stop_program bench_minimal

# The game: the menu, then FIGHT and a missed attack lead into an enemy turn
# that lasts (the enemy turns after the first have no end).
launch "$game"
sleep "$WARM_UP_S"
menu_border=$(screen_pixel $((WINDOW_X + 138)) $((WINDOW_Y + 380)))
cpu_menu=$(cpu_share "$program_pid")
xdotool key Return
sleep 0.3
xdotool key Return
sleep "$ENEMY_TURN_WAIT_S"
enemy_border=$(screen_pixel $((WINDOW_X + 331)) $((WINDOW_Y + 360)))
cpu_enemy=$(cpu_share "$program_pid")
rss_game=$(status_field "$program_pid" VmHWM)
threads_game=$(status_field "$program_pid" Threads)
stop_program kestrune
# The pixels say whether the game was where each figure claims.
[ "$menu_border" = 255,255,255 ] || echo "note: the menu box was not seen during the menu window" >&2
[ "$enemy_border" = 255,255,255 ] || echo "note: the enemy-turn box was not seen during the enemy-turn window" >&2

# --- 3. The table ---------------------------------------------------------------
cpu_model=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
os=$(. /etc/os-release && echo "$PRETTY_NAME")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f x", a / b; else print "-" }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f MB", k / 1024 }'; }
resources_note=""
[ "$run_dir" = "$top" ] || resources_note=" Resources from $run_dir."
header="## Benchmark

$(date -u +%Y-%m-%d), $cpu_model, $(nproc) cores, $os, $(uname -r).
Under Xvfb at 60 frames per second, audio on SDL's dummy driver (the mixer open and the music playing, no sound card).$resources_note"
process_table=$(cat << EOF
| figure | game | minimal program | game / minimal | goal |
|---|---:|---:|---:|---:|
| CPU, one core, menu (${WINDOW_S} s) | ${cpu_menu} % | ${cpu_minimal} % | $(ratio "$cpu_menu" "$cpu_minimal") | 1.5 x |
| CPU, one core, enemy turn (${WINDOW_S} s) | ${cpu_enemy} % | ${cpu_minimal} % | $(ratio "$cpu_enemy" "$cpu_minimal") | 1.5 x |
| peak resident memory (VmHWM) | $(mb "$rss_game") | $(mb "$rss_minimal") | | 40 MB |
| threads | ${threads_game} | ${threads_minimal} | | |
| launch to first presented frame (median of ${STARTUP_RUNS}) | ${startup_game} ms | ${startup_minimal} ms | $(awk -v a="$startup_game" -v b="$startup_minimal" 'BEGIN { printf "%+.1f ms", a - b }') | +150 ms |
EOF
)
echo "$header"
echo
echo "$process_table"
printf '%s\n\n%s\n\n%s\n' "$header" "$process_table" "$frames_table" > "$build/benchmark.md"
echo
echo "written to $build/benchmark.md"
