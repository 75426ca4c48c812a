// The frame clock: the target rate from the command line and the paced loop.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game.h"

double targetFps = 60.0;
uint64_t perfFrequency = 0;
uint64_t lastCounter = 0;
double frameMs = 0.0;
double measuredFps = 0.0;
int64_t frameCount = 0;
bool quitRequested = false;

// SDL_Delay takes an unsigned 32-bit count of milliseconds.
constexpr double LONGEST_SLEEP_MS = 4294967295.0;

// One argument sets the rate as atof reads it; none, or two and more, leave 60.
// A rate whose budget no sleep can take (0, which is also what a word gives,
// NaN, infinity, or a positive rate too small) would hang or overflow the
// pacing, so it is refused before anything starts. A negative rate runs
// unpaced.
void readTargetFps(int argc, char* argv[]) {
  if (argc != 2) return;
  targetFps = std::atof(argv[1]);
  double budget = frameBudgetMs();
  bool runnable = std::isfinite(targetFps) && targetFps != 0.0 && budget <= LONGEST_SLEEP_MS;
  if (runnable) return;
  std::fprintf(stderr,
               "kestrune: cannot run at the frame rate \"%s\": expected a positive number of "
               "frames per second (at least 0.0000002329), or a negative one to run unpaced\n",
               argv[1]);
  std::exit(2);
}

double frameBudgetMs() { return 1000.0 / targetFps; }

// Milliseconds of a tick difference, in single precision as the clock always had.
double elapsedMs(uint64_t ticks, uint64_t frequency) {
  return static_cast<double>(static_cast<float>(ticks) * 1000.0f / static_cast<float>(frequency));
}

// Whole milliseconds left of the budget, the fraction dropped; -1 when the
// work overran the budget (or the budget is negative) and nothing is slept.
long long sleepMsFor(double workMs, double budgetMs) {
  if (!(workMs <= budgetMs)) return -1;
  return static_cast<long long>(std::floor(budgetMs - workMs));
}

void runFrameLoop() {
  perfFrequency = SDL_GetPerformanceFrequency();
  lastCounter = SDL_GetPerformanceCounter();
  while (!quitRequested) {
    runFrame();
    frameMs = elapsedMs(SDL_GetPerformanceCounter() - lastCounter, perfFrequency);
    frameCount = frameCount + 1;
    long long sleepMs = sleepMsFor(frameMs, frameBudgetMs());
    if (sleepMs >= 0) SDL_Delay(static_cast<Uint32>(sleepMs));
    frameMs = elapsedMs(SDL_GetPerformanceCounter() - lastCounter, perfFrequency);
    lastCounter = SDL_GetPerformanceCounter();
    measuredFps = 1000.0 / frameMs;
  }
}
