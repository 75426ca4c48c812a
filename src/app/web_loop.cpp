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

// After a stall (a hidden tab gets no animation frames, a busy page holds
// the loop) at most a tenth of a second of game frames, and at least one, is
// made up in one call; the rest are dropped and the schedule starts again
// with that call as its frame 0, so the next frame is due as a fresh
// schedule's frame 1 is and the battle goes on where it was instead of
// racing through the missed seconds.
constexpr double MOST_SECONDS_PER_CALL = 0.1;
// Game frame n is due half a frame before its time: an animation frame
// that comes a little early, on a display as fast as the target rate,
// still runs its frame instead of none now and two next time.
constexpr double DUE_EARLY_FRAMES = 0.5;

static uint64_t scheduleStart = 0;    // counter reading of the schedule's frame 0
static int64_t framesScheduled = 0;   // game frames run since scheduleStart
static uint64_t lastCallCounter = 0;  // counter reading of the last call that ran frames
static bool framesHeld = false;       // the browser test runs the frames itself

static int64_t mostFramesPerCall() {
  return std::max<int64_t>(1, static_cast<int64_t>(std::ceil(targetFps * MOST_SECONDS_PER_CALL)));
}

// The counter reading at which the schedule's frame n is due.
static double dueCounter(int64_t n) {
  double frames = std::max(0.0, static_cast<double>(n) - DUE_EARLY_FRAMES);
  return static_cast<double>(scheduleStart) +
         frames * static_cast<double>(perfFrequency) / targetFps;
}

// One game frame: runPass from the frame's own start. The frames of one call
// come back to back, so their whole-frame time is not taken pass by pass
// (the second would show the first one's work time as its whole frame) but
// once per call, by measureWholeFrames.
static void runGameFrame() {
  lastCounter = SDL_GetPerformanceCounter();
  runPass();
  framesScheduled++;
}

// The whole-frame time of the frames of one call: the time since the last
// call that ran frames, shared among them; measuredFps from it.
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
  int64_t most = mostFramesPerCall();
  while (!quitRequested && frames < most &&
         static_cast<double>(now) >= dueCounter(framesScheduled)) {
    runGameFrame();
    frames++;
  }
  if (frames > 0) measureWholeFrames(now, frames);
  if (quitRequested) endGame();
  if (static_cast<double>(now) >= dueCounter(framesScheduled)) {
    scheduleStart = now;  // frames were dropped: this call was frame 0
    framesScheduled = 1;
  }
}

void runWebLoop() {
  startFrameClock();
  scheduleStart = lastCounter;
  // 0: at the browser's animation-frame rate; true: main does not return
  // (the runtime stays up until endGame).
  emscripten_set_main_loop(webAnimationFrame, 0, true);
}

// For the page's browser test: the frames run so far; the animation frames
// held (they run no game frames) and n game frames at once, so that frames
// can be compared one by one with the desktop's. (Pausing emscripten's loop
// instead would end the runtime, which then exits with the game.)
extern "C" {
double webFrameCount();
void webHoldFrames(int held);
void webRunFrames(int n);
}

extern "C" EMSCRIPTEN_KEEPALIVE double webFrameCount() { return static_cast<double>(frameCount); }

extern "C" EMSCRIPTEN_KEEPALIVE void webHoldFrames(int held) { framesHeld = held != 0; }

extern "C" EMSCRIPTEN_KEEPALIVE void webRunFrames(int n) {
  for (int i = 0; i < n && !quitRequested; i++) runGameFrame();
  if (quitRequested) endGame();
}
