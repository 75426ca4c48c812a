#!/usr/bin/env bash
# The game's cost, next to the cheapest program that shows its window.
#
#   bash tools/benchmark.sh [folder that holds resources/]   (default: the repo)
#
# Builds in build-bench (Release), then
#  1. runs bench_frames: the work of one frame in each screen state, in
#     process and headless, next to an empty frame; and bench_pacing: the
#     real paced loop, headless, at 30 to 1000 frames per second, with the
#     rate it holds and the processor time of its wait;
#  2. under a private Xvfb (1024 x 768, no window manager), runs the real
#     game and tools/bench_minimal (which clears and presents every frame),
#     in interleaved repeats, each at 60 frames per second with the audio
#     device open on SDL's dummy audio driver, and measures the CPU of each
#     program and of the X server (the only client at the time) on each
#     screen of the battle, driven by xdotool; and the start-up time to the
#     first presented frame and the peak memory;
#  3. under private Xvfb servers of 1920 x 1080, 1366 x 768 and 3840 x 2160
#     with a window manager (openbox), the game and the X server on two
#     cores (taskset -c 0,1): the CPU per frame and the frame rate held at
#     1x, after F10 (1.5x, the largest size, 3x), in fullscreen (F11: sharp
#     at 1440 x 1080 and 1024 x 768, 2880 x 2160 on 4K) and in a window the
#     window manager sized to 1001 x 701.
# Prints the figures as Markdown and writes them to build-bench/benchmark.md.
# It reports; it never passes or fails on a figure.
#
# Other builds of the game can be measured in the same rounds of step 2, each
# after this one, as LABEL=EXECUTABLE words in COMPARE (their rows are named
# "LABEL: screen"); SCALED=0 leaves out step 3:
#   COMPARE="before=/tmp/kestrune-before" SCALED=0 bash tools/benchmark.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
run_dir=$(cd "${1:-$top}" && pwd)
[ -d "$run_dir/resources" ] || { echo "no resources/ folder in $run_dir" >&2; exit 2; }
build="$top/build-bench"

REPEATS=3           # interleaved rounds of the minimal program and the game
WINDOW_S=5          # each CPU figure is taken over this many seconds
ATTACK_S=1.2        # the attack bar runs 1.7 s before the cursor runs off
STARTUP_RUNS=5      # start-ups per program; the median is reported
OPENING_S=3.8       # the opening enemy turn (2 s) and the menu's text typing (1.4 s)
read -ra compared <<< "${COMPARE:-}"  # LABEL=EXECUTABLE, measured beside the game
for entry in "${compared[@]}"; do
  [ -x "${entry#*=}" ] || { echo "COMPARE: ${entry#*=} is not an executable" >&2; exit 2; }
done

# --- Tools -------------------------------------------------------------------
bash "$top/tools/install-deps.sh" bench

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_TESTS=OFF -DKESTRUNE_TOOLS=ON > /dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target kestrune bench_frames bench_pacing bench_minimal bench_first_present > /dev/null
game="$build/kestrune"
minimal="$build/tools/bench_minimal"
shim="$build/tools/libbench_first_present.so"

# --- 1. Frame work, in process -------------------------------------------------
cd "$run_dir"
frames_table=$("$build/tools/bench_frames")
echo "$frames_table"
echo
pacing_table=$(
  echo "The paced loop, headless (every rate run 3 s or 200 frames at least; the wait's time is"
  echo "the main thread's less that of as many passes without a wait):"
  echo
  "$build/tools/bench_pacing"
)
echo "$pacing_table"
echo

# --- 2. Whole process, under Xvfb ----------------------------------------------
. "$top/tools/xvfb-lib.sh"
work=$(mktemp -d)
program_pid=""
steer_pid=""
wm_pid=""
XVFB_PID=""
cleanup() {
  [ -n "$steer_pid" ] && kill "$steer_pid" 2> /dev/null
  [ -n "$program_pid" ] && kill "$program_pid" 2> /dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2> /dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2> /dev/null
  rm -rf "$work"
}
start_xvfb
trap cleanup EXIT

now_ns() { date +%s%N; }

# Nanoseconds on the CPU of every live thread of a process (schedstat's first
# field: finer than the clock ticks of /proc/PID/stat).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2> /dev/null | awk '{ s += $1 } END { printf "%.0f", s }'; }

# The CPU share of one core of the program and of the X server over a number
# of seconds from now: "program_per_cent x_per_cent frames seconds"; with
# "still" after the seconds the X server is not expected to work.
cpu_window() {
  local p0 x0 f0 w0 p1 x1 f1 w1
  p0=$(cpu_ns "$program_pid"); x0=$(cpu_ns "$XVFB_PID"); f0=$(frames_now); w0=$(now_ns)
  sleep "$1"
  p1=$(cpu_ns "$program_pid"); x1=$(cpu_ns "$XVFB_PID"); f1=$(frames_now); w1=$(now_ns)
  [ "$x1" -gt "$x0" ] || [ "${2:-}" = still ] ||
    echo "note: the X server's CPU did not move over a window ($x0, $x1)" >&2
  awk -v p="$((p1 - p0))" -v x="$((x1 - x0))" -v w="$((w1 - w0))" -v f="$((f1 - f0))" \
    'BEGIN { printf "%.3f %.3f %d %.3f\n", 100 * p / w, 100 * x / w, f, w / 1e9 }'
}

# The game's frames so far (the shim's mapped counter), 0 for the minimal program.
frames_now() {
  if [ -s "$work/frames" ]; then od -An -t u8 -N 8 "$work/frames" | tr -d ' '; else echo 0; fi
}

status_field() { awk -v f="$2:" '$1 == f { print $2 }' "/proc/$1/status"; }

# Starts a program with the preloaded shim; sets program_pid and startup_ms
# (launch to the return of its first SDL_RenderPresent). Extra words before
# the program (taskset) come first.
launch() {
  rm -f "$work/present" "$work/frames"
  local launched
  launched=$(now_ns)
  BENCH_FIRST_PRESENT_FILE="$work/present" BENCH_FRAME_COUNT_FILE="$work/frames" LD_PRELOAD="$shim" \
    SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$@" > "$work/out" 2> "$work/err" &
  program_pid=$!
  for _ in $(seq 400); do
    [ -s "$work/present" ] && break
    kill -0 "$program_pid" 2> /dev/null || { echo "$* ended before its first frame" >&2; cat "$work/out" "$work/err" >&2; exit 1; }
    sleep 0.05
  done
  [ -s "$work/present" ] || { echo "$* presented no frame in 20 s" >&2; exit 1; }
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

# Key traffic comes from one xdotool run (one X client) for each sequence,
# as a keyboard's does from none: a new client for every key costs the X
# server more than the keys themselves.

# The arrows held in turn, a quarter of a second each, round the box, for
# longer than any run of windows lasts (40 s).
start_steering() {
  local chain=() key
  for _ in $(seq 40); do
    for key in Right Down Left Up; do chain+=(keydown "$key" sleep 0.25 keyup "$key"); done
  done
  xdotool "${chain[@]}" &
  steer_pid=$!
}
stop_steering() {
  kill "$steer_pid" 2> /dev/null || true  # gone already if its keys ran out
  wait "$steer_pid" 2> /dev/null || true
  steer_pid=""
  for key in Right Down Left Up; do xdotool keyup "$key"; done
}

keys() {
  local chain=() key
  for key in "$@"; do chain+=(key "$key" sleep 0.12); done
  xdotool "${chain[@]}"
}

# MERCY's reply types itself out (0.8 s) each time its screen is confirmed:
# the menu's text typing, again and again.
start_typing() {
  local chain=()
  for _ in $(seq 50); do chain+=(key Return sleep 0.12 key Return sleep 0.67); done
  xdotool "${chain[@]}" &
  steer_pid=$!
}

record() { echo "$1 $2" >> "$work/figures"; }  # screen, "program% x% frames seconds"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# One round of the game's screens for an executable, each figure recorded
# under the screen's name after a prefix ("" for this build's game).
game_screens() {  # prefix, executable
  local prefix=$1 exe=$2
  # The menu, MERCY's reply typing, the item grid, the attack bar, then the
  # enemy turn (the turns after the first have no end), still and steered.
  launch "$exe"
  sleep "$OPENING_S"
  menu_border=$(screen_pixel $((WINDOW_X + 138)) $((WINDOW_Y + 380)))
  record "${prefix}menu, text complete" "$(cpu_window "$WINDOW_S")"
  keys Left          # MERCY
  start_typing
  record "${prefix}menu, text typing" "$(cpu_window "$WINDOW_S")"
  stop_steering
  sleep 1
  keys x Left Return   # MERCY's screen closed if open, ITEM, the grid
  record "${prefix}item grid" "$(cpu_window "$WINDOW_S")"
  keys x Left Left Return Return   # FIGHT, its screen, the bar
  record "${prefix}attack bar" "$(cpu_window "$ATTACK_S")"
  sleep 1.5
  enemy_border=$(screen_pixel $((WINDOW_X + 331)) $((WINDOW_Y + 360)))
  record "${prefix}enemy turn, still" "$(cpu_window "$WINDOW_S")"
  start_steering
  record "${prefix}enemy turn, steering" "$(cpu_window "$WINDOW_S")"
  stop_steering
  if [ -z "$prefix" ]; then
    rss_game=$(status_field "$program_pid" VmHWM)
    threads_game=$(status_field "$program_pid" Threads)
  fi
  stop_program kestrune

  # The soup (ITEM, page 1, slot 2) brings the game-over screen, which types
  # its message (about 2.5 s), then holds it.
  launch "$exe"
  sleep "$OPENING_S"
  keys Right Right Return Right Return
  sleep 0.3
  record "${prefix}game over, text typing" "$(cpu_window 1.5)"
  sleep 2
  over_pixel=$(screen_pixel $((WINDOW_X + 5)) $((WINDOW_Y + 550)))
  record "${prefix}game over, text complete" "$(cpu_window "$WINDOW_S")"
  stop_program kestrune
}

: > "$work/figures"
: > "$work/startup_game"
: > "$work/startup_minimal"
for _ in $(seq "$STARTUP_RUNS"); do
  launch "$minimal"; echo "$startup_ms" >> "$work/startup_minimal"; stop_program bench_minimal
  launch "$game"; echo "$startup_ms" >> "$work/startup_game"; stop_program kestrune
done

for round in $(seq "$REPEATS"); do
  echo "round $round of $REPEATS" >&2
  # The minimal program still, then under the same key traffic as the
  # game's typing and steering screens: each xdotool run is a client of the
  # X server, whose work for it counts on both sides alike.
  launch "$minimal"
  sleep 1
  record minimal "$(cpu_window "$WINDOW_S")"
  start_typing
  record "minimal, typing keys" "$(cpu_window "$WINDOW_S")"
  stop_steering
  start_steering
  record "minimal, steering keys" "$(cpu_window "$WINDOW_S")"
  stop_steering
  rss_minimal=$(status_field "$program_pid" VmHWM)
  stop_program bench_minimal

  # The floors: the same program presenting nothing after its first frame,
  # then sending one pixel every frame.
  launch "$minimal" still
  sleep 1
  record "floor: a window that never changes" "$(cpu_window "$WINDOW_S" still)"
  stop_program bench_minimal
  launch "$minimal" pixel
  sleep 1
  record "floor: one pixel sent every frame" "$(cpu_window "$WINDOW_S")"
  stop_program bench_minimal

  game_screens "" "$game"
  for entry in "${compared[@]}"; do game_screens "${entry%%=*}: " "${entry#*=}"; done
done
# The pixels say whether the game was where each figure claims.
[ "$menu_border" = 255,255,255 ] || echo "note: the menu box was not seen during the menu window" >&2
[ "$enemy_border" = 255,255,255 ] || echo "note: the enemy-turn box was not seen during the enemy-turn window" >&2
[ -n "$over_pixel" ] || echo "note: the game-over screen could not be read" >&2
cp "$work/figures" "$build/figures.txt"

# --- 3. Scaled, on two cores ----------------------------------------------------
# On each screen, with openbox: the game and the X server on two cores
# (taskset -c 0,1), the enemy's turn steered, and one row per window: as it
# starts (1x), after F10 presses, after F11, or sized by the window manager
# (xdotool windowsize). A step is LABEL=ACTION: none, F10 (pressed once per
# F in the action: F10F10F10 is three presses), F11, or WxH.
scaled_on() {  # screen size, steps...
  local screen=$1 step label action id presses
  shift
  kill "$XVFB_PID" 2> /dev/null; XVFB_PID=""
  XVFB_SIZE=$screen start_xvfb
  trap cleanup EXIT
  taskset -pc 0,1 "$XVFB_PID" > /dev/null
  openbox > /dev/null 2>&1 &
  wm_pid=$!
  sleep 1
  launch taskset -c 0,1 "$game"
  xdotool search --sync --onlyvisible --name "^Kestrune" windowactivate --sync > /dev/null 2>&1 || true
  sleep "$OPENING_S"
  keys Return Return
  sleep 2.2   # the cursor runs off: the enemy's turn, steered from here on
  start_steering
  for step in "$@"; do
    label=${step%%=*} action=${step#*=}
    case "$action" in
      none) ;;
      F11) xdotool key F11 ;;
      F10*)
        presses=$(( ${#action} / 3 ))
        for _ in $(seq "$presses"); do xdotool key F10; sleep 0.8; done ;;
      *x*)
        id=$(xdotool search --onlyvisible --name "^Kestrune" | head -n 1)
        xdotool windowsize "$id" "${action%x*}" "${action#*x}" ;;
    esac
    sleep 1.5
    echo "$screen:$label $(cpu_window "$WINDOW_S")" >> "$work/scaled"
  done
  stop_steering
  stop_program kestrune
  kill "$wm_pid" 2> /dev/null; wm_pid=""
}
: > "$work/scaled"
[ "${SCALED:-1}" = 0 ] || {
scaled_on 1920x1080 "1x=none" "1.5x,1200x900=F10" "F10-largest,1400x1050=F10" \
  "fullscreen,1440x1080=F11"
scaled_on 1366x768 "1x=none" "F10-largest=F10" "fullscreen,1024x768=F11"
scaled_on 1920x1080 "1x=none" "dragged-to-1001x701=1001x701"
scaled_on 3840x2160 "1x=none" "3x=F10F10F10" "fullscreen,2880x2160=F11"
}

# --- 4. The tables ---------------------------------------------------------------
cpu_model=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
os=$(. /etc/os-release && echo "$PRETTY_NAME")
mb() { awk -v k="$1" 'BEGIN { printf "%.1f MB", k / 1024 }'; }
startup_minimal=$(median < "$work/startup_minimal")
startup_game=$(median < "$work/startup_game")
resources_note=""
[ "$run_dir" = "$top" ] || resources_note=" Resources from $run_dir."
header="## Benchmark

$(date -u +%Y-%m-%d), $cpu_model, $(nproc) cores, $os, $(uname -r).
Under Xvfb at 60 frames per second, audio on SDL's dummy driver (the mixer open and the music playing, no sound card).$resources_note
${REPEATS} interleaved rounds; each figure is the range over the rounds (median in the ratio)."

# For a screen: the ranges of the game's and the X server's CPU, of their
# sum, and the ratio of the sums' medians to the minimal program's.
screen_row() {
  awk -v s="$1" -v base="$2" '
    function med(a, n,   i, j, t) { for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }; return a[int((n + 1) / 2)] }
    function lo(a, n,   i, m) { m = a[1]; for (i = 2; i <= n; i++) if (a[i] < m) m = a[i]; return m }
    function hi(a, n,   i, m) { m = a[1]; for (i = 2; i <= n; i++) if (a[i] > m) m = a[i]; return m }
    { name = $0; sub(/ [-0-9.]+ [-0-9.]+ [0-9]+ [0-9.]+$/, "", name)
      n = split($0, f, " "); p = f[n - 3]; x = f[n - 2]
      if (name == base) { mp[++m] = p; mx[m] = x; ms[m] = p + x }
      if (name == s) { gp[++g] = p; gx[g] = x; gs[g] = p + x } }
    END {
      printf "| %s | %.2f–%.2f %% | %.2f–%.2f %% | %.2f–%.2f %% | %.2f–%.2f %% | %.2f x | 0.4 x |\n",
        s, lo(gp, g), hi(gp, g), lo(gx, g), hi(gx, g), lo(gs, g), hi(gs, g), lo(ms, m), hi(ms, m),
        med(gs, g) / med(ms, m) }' "$work/figures"
}
minimal_row=$(awk 'NF == 5 && $1 == "minimal" { printf "%s%.2f %% + %.2f %%", sep, $2, $3; sep = ", " }' "$work/figures")
process_table=$(
  echo "| screen | game CPU | X server CPU | game + X server | minimal + X server | ratio | goal |"
  echo "|---|---:|---:|---:|---:|---:|---:|"
  for screen in "menu, text typing" "menu, text complete" "enemy turn, still" "enemy turn, steering" \
    "attack bar" "item grid" "game over, text typing" "game over, text complete"; do
    base=minimal
    [ "$screen" = "menu, text typing" ] && base="minimal, typing keys"
    [ "$screen" = "enemy turn, steering" ] && base="minimal, steering keys"
    screen_row "$screen" "$base"
    for entry in "${compared[@]}"; do screen_row "${entry%%=*}: $screen" "$base"; done
  done
  for screen in "floor: a window that never changes" "floor: one pixel sent every frame"; do
    screen_row "$screen" minimal
  done
  echo
  echo "The minimal program still, round by round (its CPU + the X server's): ${minimal_row}."
  echo "The typing and steering screens are set against the minimal program under the same key"
  echo "traffic (xdotool, one X client for each run of keys). The floors are the minimal program"
  echo "presenting nothing after its first frame (taking events, sleeping, playing the music), and"
  echo "sending one pixel every frame through SDL's update of a window rectangle."
  echo
  echo "| figure | game | minimal program |"
  echo "|---|---:|---:|"
  echo "| peak resident memory (VmHWM) | $(mb "$rss_game") | $(mb "$rss_minimal") |"
  echo "| threads | ${threads_game} | |"
  echo "| launch to first presented frame (median of ${STARTUP_RUNS}) | ${startup_game} ms | ${startup_minimal} ms |"
)
scaled_table=$(
  echo "Scaled, the enemy turn with the heart steered, the game and Xvfb (openbox) on two cores (taskset -c 0,1); each screen's 1x row is its own run's:"
  echo
  echo "| screen:window | frames a second held | game CPU per frame | X server CPU per frame | game CPU | X server CPU |"
  echo "|---|---:|---:|---:|---:|---:|"
  awk '{ printf "| %s | %.1f | %.3f ms | %.3f ms | %.2f %% | %.2f %% |\n", $1, $4 / $5, $2 * 10 * $5 / $4, $3 * 10 * $5 / $4, $2, $3 }' "$work/scaled"
)
echo "$header"
echo
echo "$process_table"
echo
echo "$scaled_table"
printf '%s\n\n%s\n\n%s\n\n%s\n\n%s\n' "$header" "$process_table" "$scaled_table" "$frames_table" \
  "$pacing_table" > "$build/benchmark.md"
echo
echo "written to $build/benchmark.md"
