// The frame clock: the target rate from the command line and the paced loop.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <string>
#include <thread>

#ifdef __linux__
#include <sys/prctl.h>
#endif

#include "game.h"

double targetFps = 60.0;  // the one value needed before start-up; resetBattle sets the rest
uint64_t perfFrequency;
uint64_t lastCounter;
double frameMs;
double measuredFps;
int64_t frameCount;
bool quitRequested;

// The rates the game plays: below one frame a second a frame would sleep
// too long to notice the window's close button or SIGTERM, and the rules that
// count seconds in frames are made for positive rates; above a thousand a
// frame's budget is shorter than the millisecond the sleep counts in.
constexpr double SLOWEST_FPS = 1.0;
constexpr double FASTEST_FPS = 1000.0;
// A refused argument is echoed up to this many bytes (cut at a character's
// start), so that a huge argument gives a readable line.
constexpr size_t ECHOED_ARGUMENT_BYTES = 40;

// The argument as the refusal quotes it: whole, or its first bytes and "...".
std::string echoedArgument(const char* text) {
  std::string echoed = text;
  if (echoed.size() <= ECHOED_ARGUMENT_BYTES) return echoed;
  size_t end = ECHOED_ARGUMENT_BYTES;
  while (end > 0 && (static_cast<unsigned char>(echoed[end]) & 0xC0) == 0x80) end--;
  return echoed.substr(0, end) + "...";
}

// One argument sets the rate as atof reads it; none, or two and more, leave
// 60. A rate outside 1 to 1000 (0, which is also what a word gives, a
// negative one, NaN, infinity) is refused before anything starts.
void readTargetFps(int argc, char* argv[]) {
  if (argc != 2) return;
  targetFps = std::atof(argv[1]);
  if (targetFps >= SLOWEST_FPS && targetFps <= FASTEST_FPS) return;
  std::fprintf(stderr,
               "kestrune: cannot run at the frame rate \"%s\": expected a number of frames per "
               "second from 1 to 1000\n",
               echoedArgument(argv[1]).c_str());
  std::exit(2);
}

double frameBudgetMs() { return 1000.0 / targetFps; }

// Milliseconds of a tick difference, worked out in single precision (the ticks
// and the frequency as floats, the ticks times 1000 over the frequency): the
// frame times and the FPS line carry that rounding.
double elapsedMs(uint64_t ticks, uint64_t frequency) {
  return static_cast<double>(static_cast<float>(ticks) * 1000.0f / static_cast<float>(frequency));
}

// Whole milliseconds left of the budget, the fraction dropped; -1 when the
// work overran the budget (or the budget is negative) and nothing is slept.
long long sleepMsFor(double workMs, double budgetMs) {
  if (!(workMs <= budgetMs)) return -1;
  return static_cast<long long>(std::floor(budgetMs - workMs));
}

// A slow frame sleeps in slices of at most this many milliseconds and looks
// for a quit between them: SDL_Delay goes on sleeping through a signal, and a
// frame at one per second would otherwise hold up SIGTERM or the close button
// for up to a second more. At 20 frames per second and faster a frame's sleep
// is one slice.
constexpr long long SLEEP_SLICE_MS = 50;

// Sleeps the frame's remaining milliseconds, less when a quit is waiting: the
// frame that takes the quit then comes at once. False when a quit cut it short.
static bool sleepFrameRest(long long ms) {
  for (;;) {
    long long slice = std::min(ms, SLEEP_SLICE_MS);
    SDL_Delay(static_cast<Uint32>(slice));
    ms -= slice;
    if (ms <= 0) return true;
    if (quitPending()) return false;
  }
}

// The whole milliseconds drop the budget's fraction: at 60 frames per second
// a frame ran up to a millisecond short (62 a second), at 500 and more the
// sleep was often 0 ms, and at 1000 the loop never slept (14,163 a second).
// So the rest of the budget is waited out to the counter: short sleeps while
// more than SPIN_MS is left (each wakes a little late), then the counter is
// read without sleeping until the frame's end. A frame never ends before its
// budget; measured at 30 to 1000 frames per second, each rate is then held
// within half a per cent (tools/bench_pacing.cpp, in tools/benchmark.sh).
#ifdef _WIN32
// Windows sleeps in whole milliseconds at best: the fraction is read off the
// counter, giving the processor up between readings.
constexpr double SPIN_MS = 1.0;
#else
// A short sleep here wakes some 15 to 25 us late with the timer slack below
// (70 us with Linux's default of 50 us), on a busy machine now and then far
// later, which the counter then shows.
constexpr double SPIN_MS = 0.05;
#endif
#ifdef __linux__
constexpr long TIMER_SLACK_NS = 1000;  // Linux's slack for the game's sleeps (default 50 us)
#endif

// The counter reading at which the frame begun at lastCounter has used its budget.
static uint64_t frameDeadline() {
  double ticks = frameBudgetMs() * static_cast<double>(perfFrequency) / 1000.0;
  return lastCounter + static_cast<uint64_t>(ticks);
}

static void waitUntilCounter(uint64_t deadline) {
  for (;;) {
    uint64_t now = SDL_GetPerformanceCounter();
    if (now >= deadline) return;
    double leftMs =
        static_cast<double>(deadline - now) * 1000.0 / static_cast<double>(perfFrequency);
    if (leftMs > SPIN_MS) {
      std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(leftMs - SPIN_MS));
    } else {
      std::this_thread::yield();
    }
  }
}

// Start-up time does not count towards the first frame. On Linux the game's
// sleeps are also given a timer slack of a microsecond, so that the kernel
// wakes the frame's short sleeps when asked rather than up to 50 us later.
void startFrameClock() {
#ifdef __linux__
  prctl(PR_SET_TIMERSLACK, TIMER_SLACK_NS);
#endif
  perfFrequency = SDL_GetPerformanceFrequency();
  lastCounter = SDL_GetPerformanceCounter();
}

// The whole frame up to now into frameMs, the next frame's start, measuredFps.
static void takeWholeFrameTime() {
  frameMs = elapsedMs(SDL_GetPerformanceCounter() - lastCounter, perfFrequency);
  lastCounter = SDL_GetPerformanceCounter();
  measuredFps = 1000.0 / frameMs;
}

void runPass() {
  runFrame();
  if (perfFrequency != 0) {
    frameMs = elapsedMs(SDL_GetPerformanceCounter() - lastCounter, perfFrequency);
  }
  frameCount = frameCount + 1;
}

// Each pass: the frame, its work time, the sleep of the whole milliseconds
// left of the budget and the wait for the rest (none after an overrun, or
// when a quit is waiting), then the whole frame's time, from which the rate
// is measured.
void runFrameLoop() {
  startFrameClock();
  while (!quitRequested) {
    runPass();
    long long sleepMs = sleepMsFor(frameMs, frameBudgetMs());
    if (sleepMs >= 0 && sleepFrameRest(sleepMs)) waitUntilCounter(frameDeadline());
    takeWholeFrameTime();
  }
}
