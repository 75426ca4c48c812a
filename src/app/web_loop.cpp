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

// Unless something moves, the next call comes by a timer at the next frame's
// due time instead of the next animation frame: an animation frame costs the
// browser's compositor a frame of its own even when nothing is drawn, and
// one that comes before the next frame is due runs none. Something moves
// when MOVING_CALLS calls in a row sent anything (the enemy's bob, a pixel
// on two frames in a row now and then, and the FPS line do not), and while
// the player holds an arrow or a key or controller event waits for the next
// frame: the heart then takes its every step on an animation frame, from the
// first, in step with the display (a timer's frame can share a display frame
// with the next one, and a step is never shown). Frames further apart than
// LONG_FRAME_MS (below 40 a second) always come by the timer: between them
// every animation frame would run none. A hidden page gets no animation
// frames (where a timer would still run): it always waits for them.
constexpr double LONG_FRAME_MS = 25.0;
constexpr int64_t MOVING_CALLS = 3;

// --- The browser's schedule: kept in this file alone, the browser build's
// only; no other file reads it ----------------------------------------------
static uint64_t scheduleStart = 0;    // counter reading of the schedule's frame 0
static int64_t framesScheduled = 0;   // game frames run since scheduleStart
static uint64_t lastCallCounter = 0;  // counter reading of the last call that ran frames
static bool framesHeld = false;       // the browser test runs the frames itself
static int64_t sendingCalls = 0;      // calls in a row, up to the last that ran frames, that sent anything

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

EM_JS(int, pageHidden, (), { return document.hidden ? 1 : 0; });

// A key's or a controller's event is queued for the next frames (the page's
// key events enter SDL's queue as they come; SDL's controller events as the
// frame's intake updates the pads).
static bool playerEventWaiting() {
  return SDL_HasEvents(SDL_KEYDOWN, SDL_KEYUP) == SDL_TRUE ||
         SDL_HasEvents(SDL_JOYAXISMOTION, SDL_CONTROLLERBUTTONUP) == SDL_TRUE;
}

// How the next call comes: by a timer at the next frame's due time (whole
// milliseconds, rounded up: never before it; at once if it is due already,
// which the browser may hold to a few milliseconds), or by the next
// animation frame.
static void chooseNextCall(uint64_t now, int64_t frames, int64_t sentBefore) {
  if (frames > 0) sendingCalls = framesSent != sentBefore ? sendingCalls + 1 : 0;
  bool moving = sendingCalls >= MOVING_CALLS || deviceHoldsArrow() || playerEventWaiting();
  double ms = (dueCounter(framesScheduled) - static_cast<double>(now)) * 1000.0 /
              static_cast<double>(perfFrequency);
  bool timer = (!moving || frameBudgetMs() > LONG_FRAME_MS) && pageHidden() == 0;
  if (timer) {
    emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, static_cast<int>(std::ceil(std::max(0.0, ms))));
  } else {
    emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
  }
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
  int64_t sentBefore = framesSent;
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
  chooseNextCall(now, frames, sentBefore);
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
void webSendWholeFrames();
}

extern "C" EMSCRIPTEN_KEEPALIVE double webFrameCount() { return static_cast<double>(frameCount); }

extern "C" EMSCRIPTEN_KEEPALIVE void webHoldFrames(int held) { framesHeld = held != 0; }

extern "C" EMSCRIPTEN_KEEPALIVE void webRunFrames(int n) {
  for (int i = 0; i < n && !quitRequested; i++) runGameFrame();
  if (quitRequested) endGame();
}

// For the test's reference: every frame from now on drawn and sent whole,
// as the canvas took every frame before the game put its parts.
extern "C" EMSCRIPTEN_KEEPALIVE void webSendWholeFrames() { rectsSendable = false; }
