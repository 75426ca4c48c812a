// bench_pacing: how closely the paced frame loop holds each rate, and what
// its wait costs the processor.
//
// The game is started headless (SDL's dummy video and audio drivers) from the
// folder that holds resources/, and the real loop (runFrameLoop) runs at each
// rate for a few seconds, until a quit is pushed from a timer thread of the
// benchmark. For each rate: the frames a second measured over the run, the
// main thread's processor time in per cent of a core, and the part of it the
// wait takes: the paced run's time less the same number of unpaced passes'
// time (runPass with no wait, measured just before). Reported; nothing passes
// or fails on the figures.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "game.h"

const double RATES[] = {30, 60, 144, 240, 500, 1000};
constexpr double LEAST_SECONDS = 3.0;  // each rate runs this long at least
constexpr double LEAST_FRAMES = 200;   // and this many frames
constexpr int UNPACED_PASSES = 500;

static double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

static double wallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

static void discardLog(void*, int, SDL_LogPriority, const char*) {}

// The processor time of one pass without any wait, at the current rate.
static double unpacedPassCpu() {
  double start = threadCpuSeconds();
  for (int i = 0; i < UNPACED_PASSES; i++) runPass();
  return (threadCpuSeconds() - start) / UNPACED_PASSES;
}

static void pushQuitAfter(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

int main() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SDL_LogSetOutputFunction(discardLog, nullptr);
  initGame();
  std::printf("| rate asked | rate held | off by | main thread CPU | of which the wait | wait per frame |\n");
  std::printf("|---:|---:|---:|---:|---:|---:|\n");
  for (double rate : RATES) {
    targetFps = rate;
    double passCpu = unpacedPassCpu();
    double seconds = std::max(LEAST_SECONDS, LEAST_FRAMES / rate);
    quitRequested = false;
    int64_t framesBefore = frameCount;
    std::thread quitter(pushQuitAfter, seconds);
    double cpuStart = threadCpuSeconds(), wallStart = wallSeconds();
    runFrameLoop();
    double cpu = threadCpuSeconds() - cpuStart, wall = wallSeconds() - wallStart;
    quitter.join();
    double frames = static_cast<double>(frameCount - framesBefore);
    double held = frames / wall;
    double waitCpu = cpu - frames * passCpu;
    std::printf("| %g | %.2f | %+.2f %% | %.2f %% | %.2f %% | %.1f us |\n", rate, held,
                (held / rate - 1.0) * 100.0, cpu / wall * 100.0, waitCpu / wall * 100.0,
                waitCpu / frames * 1e6);
  }
  quitRequested = false;
  shutdownGame();
  return 0;
}
