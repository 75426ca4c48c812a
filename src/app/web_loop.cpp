// The frame loop in a web browser. The page's script may not block, so the
// browser calls webAnimationFrame once per animation frame of its own, at
// whatever rate the display has (60, 120, 144 Hz...). Game time counts
// frames, so each call runs as many game frames as the performance counter
// says are due at the target rate: none, one or more.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game.h"

// After a stall (a hidden tab gets no animation frames) at most this many
// game frames are made up in one call; the rest are dropped and the
// schedule starts again, so the battle goes on where it was instead of
// racing through the missed seconds.
constexpr int64_t MOST_FRAMES_PER_CALL = 4;
// Game frame n is due half a frame before its time: an animation frame
// that comes a little early, on a display as fast as the target rate,
// still runs its frame instead of none now and two next time.
constexpr double DUE_EARLY_FRAMES = 0.5;

static uint64_t scheduleStart = 0;    // counter reading of the schedule's frame 0
static int64_t framesScheduled = 0;   // game frames run since scheduleStart
static uint64_t lastCallCounter = 0;  // counter reading of the last call that ran frames
static bool framesHeld = false;       // the browser test runs the frames itself

// The counter reading at which the schedule's frame n is due.
static double dueCounter(int64_t n) {
  double frames = std::max(0.0, static_cast<double>(n) - DUE_EARLY_FRAMES);
  return static_cast<double>(scheduleStart) +
         frames * static_cast<double>(perfFrequency) / targetFps;
}

// One game frame: the frame's work, its work time and the count.
static void runGameFrame() {
  lastCounter = SDL_GetPerformanceCounter();
  runFrame();
  frameMs = elapsedMs(SDL_GetPerformanceCounter() - lastCounter, perfFrequency);
  frameCount = frameCount + 1;
  framesScheduled++;
}

// The whole-frame time of the frames of one call: the time since the last
// call that ran frames, shared among them.
static void measureWholeFrames(uint64_t now, int64_t frames) {
  if (lastCallCounter != 0) {
    frameMs = elapsedMs(now - lastCallCounter, perfFrequency) / static_cast<double>(frames);
    measuredFps = 1000.0 / frameMs;
  }
  lastCallCounter = now;
}

// The battle is over: the loop stops, everything is released and the
// runtime exits with 0, which the page shows.
static void endGame() {
  emscripten_cancel_main_loop();
  shutdownGame();
  std::exit(0);
}

static void webAnimationFrame() {
  uint64_t now = SDL_GetPerformanceCounter();
  if (framesHeld) {
    scheduleStart = now;
    framesScheduled = 0;
    return;
  }
  int64_t frames = 0;
  while (!quitRequested && frames < MOST_FRAMES_PER_CALL &&
         static_cast<double>(now) >= dueCounter(framesScheduled)) {
    runGameFrame();
    frames++;
  }
  if (frames > 0) measureWholeFrames(now, frames);
  if (quitRequested) endGame();
  if (static_cast<double>(now) >= dueCounter(framesScheduled)) {
    scheduleStart = now;  // frames were dropped: the next one is due now
    framesScheduled = 0;
  }
}

void runWebLoop() {
  perfFrequency = SDL_GetPerformanceFrequency();
  scheduleStart = SDL_GetPerformanceCounter();
  // 0: at the browser's animation-frame rate; true: main does not return
  // (the runtime stays up until endGame).
  emscripten_set_main_loop(webAnimationFrame, 0, true);
}

// For the page's browser test: the frames run so far; the animation frames
// held (they run no game frames) and n game frames at once, so that frames
// can be compared one by one with the desktop's. (Pausing emscripten's loop
// instead would end the runtime, which then exits with the game.)
extern "C" EMSCRIPTEN_KEEPALIVE double webFrameCount() { return static_cast<double>(frameCount); }

extern "C" EMSCRIPTEN_KEEPALIVE void webHoldFrames(int held) { framesHeld = held != 0; }

extern "C" EMSCRIPTEN_KEEPALIVE void webRunFrames(int n) {
  for (int i = 0; i < n && !quitRequested; i++) runGameFrame();
  if (quitRequested) endGame();
}
