// bench_frames: the work time of one frame of the game in each of its screen
// states, next to an empty frame on the same renderer.
//
// The game is started headless (SDL's dummy video and audio drivers) from the
// folder that holds resources/, driven into each state by real key events or
// by setting the battle state, and each pass (runPass, as the frame loop runs
// it) is timed with the performance counter, with no sleep between frames.
// Each timed game frame is followed by a timed empty frame (clear and
// present), so both see the same machine at the same moment. The figures are reported;
// nothing passes or fails on them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game.h"
#include "../tests/key_event.h"

constexpr int FRAMES_PER_STATE = 3000;
constexpr int SETTLE_FRAMES = 30;  // run untimed before each state, to warm its caches
// The FPS line shows the rate measured on the pass before; the benchmark does
// not pace, so it shows the rate a paced run shows.
constexpr double PACED_FPS = 60.0;
// Frames run past the end of a reveal before a text counts as complete.
constexpr int TEXT_MARGIN_FRAMES = 60;

struct Figures {
  double median;
  double p99;
};

std::vector<double> emptyFrameMs;  // every empty frame of the run, all states together

static double msSince(uint64_t start) {
  return static_cast<double>(SDL_GetPerformanceCounter() - start) * 1000.0 /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

static Figures figuresOf(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  size_t n = samples.size();
  size_t p99Index = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(n))) - 1;
  return {samples[n / 2], samples[p99Index]};
}

static void discardLog(void*, int, SDL_LogPriority, const char*) {}

// One pass of the frame loop without its pacing. The frame clock is not
// started, so the pass leaves measuredFps as the benchmark set it.
static void stepFrame() { runPass(); }

static void stepFrames(int count) {
  for (int i = 0; i < count; i++) stepFrame();
}

// A key goes down and up; each event is taken by a frame of its own.
static void pressKey(SDL_Keycode key) {
  pushKeyEvent(SDL_KEYDOWN, key);
  stepFrame();
  pushKeyEvent(SDL_KEYUP, key);
  stepFrame();
}

static void timeEmptyFrame() {
  uint64_t start = SDL_GetPerformanceCounter();
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  emptyFrameMs.push_back(msSince(start));
}

// Frames of one state; keepState runs before each frame, untimed, to hold the
// game in the state (it may push events, which the timed frame then takes).
template <typename KeepState>
Figures timeState(KeepState keepState) {
  for (int i = 0; i < SETTLE_FRAMES; i++) {
    keepState();
    stepFrame();
  }
  std::vector<double> samples;
  for (int i = 0; i < FRAMES_PER_STATE; i++) {
    keepState();
    uint64_t start = SDL_GetPerformanceCounter();
    runPass();
    samples.push_back(msSince(start));
    timeEmptyFrame();
  }
  return figuresOf(samples);
}

// Frames from dialogueStartFrame until the reveal of the whole text is done.
static int revealFrames() {
  return static_cast<int>(std::ceil((static_cast<double>(dialogueText.size()) + 1.0) * targetFps / 50.0));
}

// The reveal starts again from its first byte before it would complete, so
// that every frame of the state renders text, over all its lengths.
static void keepTyping() {
  if (frameCount - dialogueStartFrame >= revealFrames() - 1) dialogueStartFrame = frameCount;
}

struct Row {
  const char* state;
  bool typing;
  Figures figures;
};

int main() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SDL_LogSetOutputFunction(discardLog, nullptr);
  targetFps = 60.0;
  initGame();
  measuredFps = PACED_FPS;
  std::vector<Row> rows;

  // The opening enemy turn, with the heart steered round the box by held
  // arrow keys; its two seconds start again before they end.
  const SDL_Keycode steering[4] = {SDLK_RIGHT, SDLK_DOWN, SDLK_LEFT, SDLK_UP};
  int steps = 0;
  rows.push_back({"enemy turn", false, timeState([&] {
                    if (frameCount - enemyTurnStartFrame >= 100) enemyTurnStartFrame = frameCount;
                    if (steps % 40 == 0) pushKeyEvent(SDL_KEYUP, steering[(steps / 40 + 3) % 4]);
                    if (steps % 40 == 1) pushKeyEvent(SDL_KEYDOWN, steering[(steps / 40) % 4]);
                    steps++;
                  })});
  for (SDL_Keycode key : steering) pushKeyEvent(SDL_KEYUP, key);

  // The player's turn comes when the opening two seconds are up.
  enemyTurnStartFrame = frameCount;
  while (phase != PHASE_PLAYER) stepFrame();
  rows.push_back({"menu, text typing", true, timeState(keepTyping)});
  dialogueStartFrame = frameCount;
  stepFrames(revealFrames() + TEXT_MARGIN_FRAMES);
  rows.push_back({"menu, text complete", false, timeState([] {})});

  // ITEM: Right twice from FIGHT, Enter opens the grid.
  pressKey(SDLK_RIGHT);
  pressKey(SDLK_RIGHT);
  pressKey(SDLK_RETURN);
  rows.push_back({"item grid", false, timeState([] {})});

  // Back to FIGHT, its screen, then the bar; the cursor is sent back to the
  // right end before it runs off the left one.
  pressKey(SDLK_x);
  pressKey(SDLK_LEFT);
  pressKey(SDLK_LEFT);
  pressKey(SDLK_RETURN);
  pressKey(SDLK_RETURN);
  rows.push_back({"attack bar", false, timeState([] {
                    if (targetCursorX < 200.0) targetCursorX = CURSOR_START_X;
                  })});

  // Enter locks the cursor; the slice shows from half a second to a second
  // after the lock, and the lock is moved back into that window before the
  // attack would end.
  pressKey(SDLK_RETURN);
  int halfSecond = static_cast<int>(targetFps / 2.0);
  while (frameCount - attackLockFrame <= halfSecond) stepFrame();
  rows.push_back({"slice", false, timeState([&] {
                    if (frameCount - attackLockFrame >= 2 * halfSecond) {
                      attackLockFrame = frameCount - halfSecond - 1;
                    }
                  })});

  // HP at zero: the next frame enters the game-over screen, whose message types.
  hp = 0.0;
  stepFrame();
  rows.push_back({"game over, text typing", true, timeState(keepTyping)});
  dialogueStartFrame = frameCount;
  stepFrames(revealFrames() + TEXT_MARGIN_FRAMES);
  rows.push_back({"game over, text complete", false, timeState([] {})});

  Figures empty = figuresOf(emptyFrameMs);
  std::printf("Frame work of runFrame, %d frames per state (ms), software renderer, dummy drivers\n\n",
              FRAMES_PER_STATE);
  std::printf("| state | median | p99 | median / empty | goal |\n");
  std::printf("|---|---:|---:|---:|---:|\n");
  std::printf("| empty frame (clear + present) | %.3f | %.3f | 1.00 | |\n", empty.median, empty.p99);
  for (const Row& row : rows) {
    std::printf("| %s | %.3f | %.3f | %.2f | %s |\n", row.state, row.figures.median, row.figures.p99,
                row.figures.median / empty.median, row.typing ? "3x" : "1.5x");
  }
  shutdownGame();
  return 0;
}
