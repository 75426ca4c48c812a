// Drawing only what changed: at every frame the window holds exactly what a
// whole redraw of the frame would have drawn. Each scripted battle is played
// twice from the same start: once as the game plays it (the changed
// rectangles drawn and sent), once with every frame drawn and sent whole,
// and the window's pixels are compared frame by frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "harness.h"

namespace {

struct ScriptedKey {
  double second;  // from the battle's start
  Uint32 type;    // SDL_KEYDOWN or SDL_KEYUP
  SDL_Keycode key;
};

struct Script {
  const char* name;
  std::vector<ScriptedKey> keys;
  double gameOverSecond;  // HP set to 0 here; 0 for never
  double seconds;
};

// The heart steered in the opening turn; ACT, MERCY and its reply, the item
// grid over both pages; FIGHT with the cursor stopped and the slice; the
// heart steered in the second turn; then game over and its message.
const Script TOUR = {
    "EveryScreenThenGameOver",
    {{0.3, SDL_KEYDOWN, SDLK_DOWN},   {0.8, SDL_KEYUP, SDLK_DOWN},     {0.9, SDL_KEYDOWN, SDLK_RIGHT},
     {1.0, SDL_KEYDOWN, SDLK_UP},     {1.5, SDL_KEYUP, SDLK_RIGHT},    {1.6, SDL_KEYUP, SDLK_UP},
     {4.0, SDL_KEYDOWN, SDLK_RIGHT},  {4.3, SDL_KEYDOWN, SDLK_RETURN}, {4.8, SDL_KEYDOWN, SDLK_ESCAPE},
     {5.2, SDL_KEYDOWN, SDLK_RIGHT},  {5.5, SDL_KEYDOWN, SDLK_RETURN}, {5.9, SDL_KEYDOWN, SDLK_RIGHT},
     {6.2, SDL_KEYDOWN, SDLK_DOWN},   {6.5, SDL_KEYDOWN, SDLK_RIGHT},  {6.9, SDL_KEYDOWN, SDLK_LEFT},
     {7.3, SDL_KEYDOWN, SDLK_x},      {7.7, SDL_KEYDOWN, SDLK_RIGHT},  {8.0, SDL_KEYDOWN, SDLK_RETURN},
     {8.3, SDL_KEYDOWN, SDLK_RETURN}, {9.8, SDL_KEYDOWN, SDLK_LEFT},   {10.0, SDL_KEYDOWN, SDLK_LEFT},
     {10.2, SDL_KEYDOWN, SDLK_LEFT},  {10.5, SDL_KEYDOWN, SDLK_RETURN}, {10.8, SDL_KEYDOWN, SDLK_RETURN},
     {11.4, SDL_KEYDOWN, SDLK_RETURN}, {12.8, SDL_KEYDOWN, SDLK_UP},   {13.3, SDL_KEYUP, SDLK_UP},
     {13.5, SDL_KEYDOWN, SDLK_LEFT},  {14.0, SDL_KEYUP, SDLK_LEFT}},
    15.0,
    18.0};

// FIGHT left to run off the bar: the miss label over the enemy, then the
// second turn with the item that speeds the heart never used.
const Script MISS = {"MissedAttack",
                     {{2.5, SDL_KEYDOWN, SDLK_RETURN},
                      {2.7, SDL_KEYDOWN, SDLK_RETURN},
                      {5.0, SDL_KEYDOWN, SDLK_DOWN},
                      {5.6, SDL_KEYDOWN, SDLK_LEFT}},
                     0.0,
                     6.5};

const unsigned SEED = 2718;  // the attack's flavour text is drawn at random

uint64_t hashOf(const std::vector<Uint32>& pixels) {
  uint64_t hash = 1469598103934665603ull;
  for (Uint32 pixel : pixels) hash = (hash ^ pixel) * 1099511628211ull;
  return hash;
}

// The window's pixels after each frame of the battle from its start. With
// whole set, every frame is drawn and sent whole, as after a window event.
std::vector<uint64_t> playBattle(const Script& script, double fps, bool whole) {
  std::srand(SEED);
  std::vector<uint64_t> frames;
  int64_t last = static_cast<int64_t>(script.seconds * fps);
  for (int64_t frame = 0; frame < last; frame++) {
    for (const ScriptedKey& key : script.keys) {
      if (static_cast<int64_t>(key.second * fps) != frame) continue;
      if (key.type == SDL_KEYDOWN) pushKeyDown(key.key);
      if (key.type == SDL_KEYUP) pushKeyUp(key.key);
    }
    if (script.gameOverSecond > 0 && frame == static_cast<int64_t>(script.gameOverSecond * fps)) {
      hp = 0.0;
    }
    if (whole) shownListValid = false;
    runFrames(1);
    frames.push_back(hashOf(readScreen()));
  }
  return frames;
}

struct PresentCase {
  Script script;
  double fps;
};

void PrintTo(const PresentCase& c, std::ostream* out) { *out << c.script.name << " at " << c.fps << " fps"; }

std::string presentCaseName(const testing::TestParamInfo<PresentCase>& param) {
  std::string name = std::string(param.param.script.name) + "_Fps" +
                     std::to_string(static_cast<int>(param.param.fps));
  return name;
}

std::vector<PresentCase> presentCases() {
  std::vector<PresentCase> cases;
  for (const Script& script : {TOUR, MISS}) {
    for (double fps : {60.0, 30.0, 144.0, 6.0}) cases.push_back({script, fps});
  }
  return cases;
}

class ChangedRects : public testing::TestWithParam<PresentCase> {};

TEST_P(ChangedRects, LeaveTheWindowAsAWholeRedrawWould) {
  const PresentCase& c = GetParam();
  startGame(c.fps);
  std::vector<uint64_t> changed = playBattle(c.script, c.fps, false);
  int64_t sent = framesSent, whole = wholeFramesSent;
  if (c.script.gameOverSecond > 0) {
    EXPECT_EQ(phase, PHASE_GAME_OVER);
  } else {
    EXPECT_EQ(turn, 2);
    EXPECT_EQ(attackLockFrame, 0);
  }

  startGame(c.fps);
  std::vector<uint64_t> redrawn = playBattle(c.script, c.fps, true);
  EXPECT_EQ(wholeFramesSent, static_cast<int64_t>(redrawn.size()));

  ASSERT_EQ(changed.size(), redrawn.size());
  for (size_t i = 0; i < changed.size(); i++) {
    ASSERT_EQ(changed[i], redrawn[i]) << "frame " << i << " differs from its whole redraw";
  }
  // The changed rectangles were what was drawn: only the first frame and
  // those after the window's start-up events went whole.
  EXPECT_LE(whole, 3) << "of " << sent << " frames sent";
  EXPECT_GT(sent, whole);
}

INSTANTIATE_TEST_SUITE_P(Scripts, ChangedRects, testing::ValuesIn(presentCases()), presentCaseName);

// Where nothing changed, nothing is drawn or sent: the menu with its text
// typed out, between the enemy's breaths.
TEST(ChangedRectsSend, NothingWhenNothingChanged) {
  startPlayerTurn(60);
  runFrames(120);  // the opening text typed out
  int64_t silent = 0;
  for (int i = 0; i < 60; i++) {
    int64_t before = framesSent;
    std::vector<DrawItem> last = shownList;
    runFrames(1);
    bool same = last.size() == shownList.size();
    for (size_t k = 0; same && k < last.size(); k++) {
      same = last[k].texture == shownList[k].texture && last[k].version == shownList[k].version &&
             SDL_RectEquals(&last[k].rect, &shownList[k].rect);
    }
    EXPECT_EQ(framesSent == before, same) << "frame " << frameCount - 1;
    silent += framesSent == before;
  }
  EXPECT_GT(silent, 30);
}

// A window event (here an exposure, as when a covering window goes away)
// has the next frame drawn and sent whole, even with nothing changed; so
// has the first frame of a battle started again in the same process.
TEST(ChangedRectsSend, WholeAfterAWindowEventAndARestart) {
  startPlayerTurn(60);
  runFrames(120);
  int64_t whole = wholeFramesSent;
  SDL_Event exposed{};
  exposed.type = SDL_WINDOWEVENT;
  exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
  exposed.window.windowID = SDL_GetWindowID(window);
  SDL_PushEvent(&exposed);
  runFrames(1);
  EXPECT_EQ(wholeFramesSent, whole + 1);
  runFrames(1);
  EXPECT_EQ(wholeFramesSent, whole + 1);

  resetBattle();
  EXPECT_FALSE(shownListValid);
  EXPECT_TRUE(shownList.empty());
  runFrames(1);
  EXPECT_EQ(wholeFramesSent, 1);
}

}  // namespace
