// The frame clock: the rate read from the command line, the budget of a
// frame, the single-precision stopwatch, the whole-millisecond sleep, and the
// paced loop itself running real frames until a quit event arrives.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <limits>

#include "harness.h"

// ---------------------------------------------------------------------------
// The budget and the sleep
// ---------------------------------------------------------------------------

struct SleepCase {
  double fps;
  double workMs;
  long long sleepMs;  // -1: no sleep at all
};
static void PrintTo(const SleepCase& c, std::ostream* os) {
  *os << c.fps << " fps, " << c.workMs << " ms of work, sleeps " << c.sleepMs;
}

class Pacing : public ::testing::TestWithParam<SleepCase> {};

TEST_P(Pacing, SleepsTheWholeMillisecondsLeftOfTheBudget) {
  const SleepCase& c = GetParam();
  targetFps = c.fps;
  EXPECT_EQ(sleepMsFor(c.workMs, frameBudgetMs()), c.sleepMs)
      << "at " << c.fps << " fps after " << c.workMs << " ms of work";
}

const double BUDGET_60 = 1000.0 / 60.0;
const double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Table, Pacing,
    ::testing::Values(SleepCase{60.0, 4.2, 12},             // 16.67 - 4.2 = 12.47
                      SleepCase{30.0, 5.2, 28},             // 33.33 - 5.2 = 28.13
                      SleepCase{60.0, 0.0, 16},             // the fraction is dropped
                      SleepCase{60.0, BUDGET_60, 0},        // work == budget: SDL_Delay(0)
                      SleepCase{60.0, BUDGET_60 - 0.5, 0},  // less than a millisecond left
                      SleepCase{60.0, BUDGET_60 + 1e-9, -1},  // over budget: no sleep
                      SleepCase{60.0, 40.0, -1},
                      SleepCase{12.5, 79.9, 0},
                      SleepCase{12.5, 3.0, 77},
                      SleepCase{-60.0, 0.0, -1},  // a negative budget never sleeps
                      SleepCase{-1.0, 0.0, -1},
                      SleepCase{60.0, NOT_A_NUMBER, -1}));

TEST(Pacing, BudgetIsAThousandMillisecondsOverTheRate) {
  struct {
    double fps, budget;
  } cases[] = {{60.0, 16.666666666666668}, {30.0, 33.333333333333336}, {12.5, 80.0},
               {0.5, 2000.0}, {-60.0, -16.666666666666668}};
  for (const auto& c : cases) {
    targetFps = c.fps;
    EXPECT_DOUBLE_EQ(frameBudgetMs(), c.budget) << c.fps;
  }
}

TEST(Pacing, NaNBudgetNeverSleeps) {
  targetFps = NOT_A_NUMBER;
  EXPECT_EQ(sleepMsFor(1.0, frameBudgetMs()), -1);
}

// ---------------------------------------------------------------------------
// The stopwatch works in single precision
// ---------------------------------------------------------------------------

TEST(Stopwatch, ElapsedMillisecondsAreComputedInSinglePrecision) {
  struct {
    uint64_t ticks, frequency;
  } cases[] = {
      {16666667ull, 1000000000ull},      // 16.666667 ms on a nanosecond counter
      {4200001ull, 1000000000ull},       // 4.2 ms
      {16777217ull, 1000000000ull},      // 2^24 + 1 ticks: not a float
      {123456789ull, 10000000ull},       // 12.3 s on a 10 MHz counter
      {1ull, 3ull},
  };
  for (const auto& c : cases) {
    float single = static_cast<float>(c.ticks) * 1000.0f / static_cast<float>(c.frequency);
    double result = elapsedMs(c.ticks, c.frequency);
    EXPECT_EQ(result, static_cast<double>(single)) << c.ticks << " / " << c.frequency;
    // The value is a float widened, not a double computed and then rounded.
    EXPECT_EQ(static_cast<double>(static_cast<float>(result)), result);
    double exact = static_cast<double>(c.ticks) * 1000.0 / static_cast<double>(c.frequency);
    EXPECT_NEAR(result, exact, exact * 1e-6);
  }
  // A case where the two precisions differ, so that the check above bites.
  double doubled = 16666667.0 * 1000.0 / 1e9;
  EXPECT_NE(elapsedMs(16666667ull, 1000000000ull), doubled);
  EXPECT_EQ(elapsedMs(0, 1000000000ull), 0.0);
}

// ---------------------------------------------------------------------------
// The rate from the command line
// ---------------------------------------------------------------------------

struct RateArgs {
  std::vector<std::string> args;  // after the program name
  double fps;
};
static void PrintTo(const RateArgs& c, std::ostream* os) {
  for (const std::string& arg : c.args) *os << "\"" << arg.substr(0, 20) << "\" ";
  *os << "-> " << c.fps;
}

class CommandLineRate : public ::testing::TestWithParam<RateArgs> {};

TEST_P(CommandLineRate, OneArgumentReadAsAtofDoes) {
  const RateArgs& c = GetParam();
  std::vector<std::string> storage = {"kestrune"};
  storage.insert(storage.end(), c.args.begin(), c.args.end());
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  targetFps = 60.0;
  readTargetFps(static_cast<int>(storage.size()), argv.data());
  EXPECT_EQ(targetFps, c.fps);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineRate,
    ::testing::Values(RateArgs{{}, 60.0}, RateArgs{{"30"}, 30.0}, RateArgs{{"30", "40"}, 60.0},
                      RateArgs{{"30", "40", "50"}, 60.0}, RateArgs{{"12.5fps"}, 12.5},
                      RateArgs{{"  7"}, 7.0}, RateArgs{{"1e2"}, 100.0}, RateArgs{{"1"}, 1.0},
                      RateArgs{{"1000"}, 1000.0}, RateArgs{{"1e3"}, 1000.0},
                      RateArgs{{"59.94"}, 59.94},
                      // two arguments are never read
                      RateArgs{{"0", "abc"}, 60.0}, RateArgs{{"-60", "0"}, 60.0}));

// Everything outside 1 to 1000 frames per second, and what is not a number.
TEST(CommandLineRate, RefusedRatesExitWithStatusTwoNamingTheArgument) {
  for (const char* arg : {"0", "abc", "", "nan", "-nan", "inf", "-inf", "1e-10", "0.0000002328",
                          "0.0000002329", "0.9999", "-0.5", "-1", "-60", "1000.001", "1001",
                          "1e300", "-1e300", "1e999"}) {
    std::string text = arg;
    char program[] = "kestrune";
    char* argv[] = {program, text.data(), nullptr};
    EXPECT_EXIT(readTargetFps(2, argv), ::testing::ExitedWithCode(2),
                "\"" + text + "\": expected a number of frames per second from 1 to 1000\n")
        << arg;
  }
}

struct EchoCase {
  std::string given, echoed;
};

TEST(CommandLineRate, ALongArgumentIsEchoedCutAtACharacterStart) {
  std::string sixties;
  for (int i = 0; i < 20; i++) sixties += "六十";  // 3 bytes a character
  const EchoCase cases[] = {
      {"abc", "abc"},
      {std::string(40, '9'), std::string(40, '9')},
      {std::string(41, '9'), std::string(40, '9') + "..."},
      {std::string(100000, 'x'), std::string(40, 'x') + "..."},
      {sixties, sixties.substr(0, 39) + "..."},  // 13 whole characters
      {std::string("a") + sixties, std::string("a") + sixties.substr(0, 39) + "..."},
      {std::string("ab") + sixties, std::string("ab") + sixties.substr(0, 36) + "..."},
  };
  for (const EchoCase& c : cases) EXPECT_EQ(echoedArgument(c.given.c_str()), c.echoed) << c.given;
}

// ---------------------------------------------------------------------------
// The loop: real frames, one event per pass, quit at the top of a pass
// ---------------------------------------------------------------------------

// Start-up leaves the window's own events (shown, exposed, ...) in the queue;
// each would take a pass of its own. Empty it so that the test's events are
// the only ones.
static void dropStartupEvents() {
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST(FrameLoop, QuitTakesEffectAtTheTopOfTheNextPassAfterTheSleep) {
  startGame(10.0);  // a 100 ms budget, well above the work of a frame
  dropStartupEvents();
  // Four key releases, then the quit: the quit goes before them, so one pass,
  // and the releases are left in the queue.
  for (int i = 0; i < 4; i++) pushKeyUp(SDLK_x);
  pushQuit();
  runFrameLoop();
  EXPECT_TRUE(quitRequested);
  EXPECT_EQ(frameCount, 1);
  EXPECT_EQ(queuedEvents(), 4);
  // The last pass slept out its budget although the quit came in it: the
  // whole-frame time includes a sleep of at least floor(budget - work) ms.
  EXPECT_GE(frameMs, frameBudgetMs() - 1.0);
  EXPECT_EQ(measuredFps, 1000.0 / frameMs);
  EXPECT_EQ(static_cast<double>(static_cast<float>(frameMs)), frameMs);
  EXPECT_GT(perfFrequency, 0u);
}

TEST(FrameLoop, NegativeRateRunsUnpacedUntilQuit) {
  startGame(-60.0);
  dropStartupEvents();
  // The first pass ends the battle; Enter, behind 30 key releases taken one
  // per pass, then ends the game on the 31st.
  hp = 0.0;
  for (int i = 0; i < 30; i++) pushKeyUp(SDLK_x);
  pushKeyDown(SDLK_RETURN);
  runFrameLoop();
  EXPECT_EQ(phase, PHASE_GAME_OVER);
  EXPECT_EQ(frameCount, 31);
  EXPECT_GT(measuredFps, 0.0);
}

TEST(FrameLoop, FirstPassSeesFrameZeroAndNoMeasuredRate) {
  startGame(60.0);
  dropStartupEvents();
  pushQuit();
  EXPECT_EQ(frameCount, 0);
  EXPECT_EQ(measuredFps, 0.0);
  runFrameLoop();
  EXPECT_EQ(frameCount, 1);
  // The FPS line made on that first pass shows what it saw: FPS: 0.000.
  int w = 0, h = 0, refW = 0, refH = 0;
  std::vector<Uint32> shown = readTexture(textures["FPS"], w, h);
  SDL_Texture* reference =
      makeTextTexture("FPS: 0.000", fonts[FONT_NAME][24], SDL_Color{255, 255, 255, 0});
  std::vector<Uint32> expected = readTexture(reference, refW, refH);
  SDL_DestroyTexture(reference);
  EXPECT_EQ(w, refW);
  EXPECT_EQ(h, refH);
  EXPECT_TRUE(shown == expected);
}

// ---------------------------------------------------------------------------
// Every accepted rate plays through without undefined behaviour
// ---------------------------------------------------------------------------

// The whole battle at one rate: the first enemy turn, every command screen,
// the item grid with both pages, FIGHT with its attack bar (locked, or missed
// where the cursor outruns a frame), an item, hurt HP draining, the poisoned
// soup and the game-over screen, quit with Enter. Periods that would
// truncate below one frame (the bob, the drain, the blink) must not divide by
// zero; the sanitizer build proves there is no undefined behaviour anywhere.
class EveryAcceptedRate : public ::testing::TestWithParam<double> {};

// Push a key-down and run one frame: that frame takes it.
static void press(SDL_Keycode key) {
  pushKeyDown(key);
  runFrames(1);
  if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN) != 0) {
    ADD_FAILURE() << "the key-down was not taken by the next frame";
  }
}

TEST_P(EveryAcceptedRate, PlaysTheWholeBattle) {
  const double rate = GetParam();
  startGame(rate);
  dropStartupEvents();
  const int second = static_cast<int>(std::fabs(rate)) + 3;  // a second's frames, and some
  auto runUntilPhase = [&](int wanted, int cap) {
    for (int i = 0; i < cap && phase != wanted; i++) runFrames(1);
  };

  // The first enemy turn: the heart is steered while the turn runs out.
  SDL_Keycode arrows[] = {SDLK_RIGHT, SDLK_UP, SDLK_LEFT, SDLK_DOWN};
  press(SDLK_UP);  // taken on frame 0, still in the enemy's turn at any rate
  runUntilPhase(PHASE_PLAYER, 3 * second);
  ASSERT_EQ(phase, PHASE_PLAYER);
  EXPECT_EQ(turn, 1);

  // The item grid, both pages, closed again.
  press(SDLK_RIGHT);
  press(SDLK_RIGHT);
  ASSERT_EQ(menuChoice, CHOICE_ITEM);
  press(SDLK_RETURN);
  ASSERT_EQ(subState, SUB_SCREEN);
  for (SDL_Keycode key : {SDLK_DOWN, SDLK_RIGHT, SDLK_RIGHT, SDLK_LEFT, SDLK_UP}) press(key);
  press(SDLK_RIGHT);
  press(SDLK_RIGHT);
  EXPECT_EQ(itemPage, 2);
  press(SDLK_ESCAPE);
  EXPECT_EQ(subState, SUB_CHOOSING);

  // ACT, then MERCY with its reply typing out.
  press(SDLK_LEFT);
  ASSERT_EQ(menuChoice, CHOICE_ACT);
  press(SDLK_RETURN);
  press(SDLK_RETURN);
  press(SDLK_x);
  press(SDLK_RIGHT);
  press(SDLK_RIGHT);
  ASSERT_EQ(menuChoice, CHOICE_MERCY);
  press(SDLK_RETURN);
  EXPECT_EQ(subState, SUB_SCREEN);
  press(SDLK_RETURN);
  EXPECT_EQ(subState, SUB_CHOOSING);
  EXPECT_EQ(dialogueText, MERCY_REPLY);
  runFrames(second);

  // FIGHT: open the target, start the bar, stop the cursor on the next frame
  // if it is still running, and let the slice play out.
  press(SDLK_RIGHT);
  ASSERT_EQ(menuChoice, CHOICE_FIGHT);
  press(SDLK_RETURN);
  ASSERT_EQ(subState, SUB_SCREEN);
  press(SDLK_RETURN);
  if (phase == PHASE_PLAYER) {
    ASSERT_EQ(subState, SUB_ACTION);
    press(SDLK_RETURN);
  }
  bool locked = attackLocked || (phase == PHASE_ENEMY && !missShown);
  EXPECT_TRUE(locked) << "from one frame a second up the cursor is stopped before it runs out";
  bool sliceHeard = false;
  for (int i = 0; i < 3 * second && phase != PHASE_ENEMY; i++) {
    haltSounds();
    runFrames(1);
    std::vector<std::string> sounds = playingSounds();
    sliceHeard = sliceHeard || std::find(sounds.begin(), sounds.end(), "slice") != sounds.end();
  }
  // The slice sounds half a second after the lock, where that is a whole frame.
  if (rate > 0 && locked && std::floor(rate / 2) == rate / 2) {
    EXPECT_TRUE(sliceHeard);
  }
  ASSERT_EQ(phase, PHASE_ENEMY);
  EXPECT_EQ(turn, 2);
  EXPECT_FALSE(attackLocked);
  EXPECT_EQ(subState, SUB_CHOOSING);
  for (int i = 0; i < second; i++) press(arrows[i % 4]);

  // No rule brings the menu back after the first enemy turn; the test hands
  // the turn to the player to go on. The first item heals and speeds up.
  phase = PHASE_PLAYER;
  press(SDLK_RIGHT);
  press(SDLK_RIGHT);
  ASSERT_EQ(menuChoice, CHOICE_ITEM);
  press(SDLK_RETURN);
  itemPage = 1;  // the cursor kept its place in the grid from before; start
  itemSlot = 1;  // from the first item
  press(SDLK_RETURN);
  EXPECT_EQ(subState, SUB_ACTION);
  EXPECT_EQ(inventory.size(), 7u);
  runFrames(second);
  press(SDLK_RETURN);
  EXPECT_EQ(phase, PHASE_ENEMY);
  EXPECT_EQ(turn, 3);

  // Hurt, as an enemy's attack would: the shown HP drains toward it.
  hp = 40.0;
  runFrames(2 * second);
  EXPECT_LT(shownHp, 92.0);
  EXPECT_GE(shownHp, hp);

  // The poisoned soup ends the battle; Enter on the game-over screen quits.
  phase = PHASE_PLAYER;
  press(SDLK_RETURN);
  ASSERT_EQ(subState, SUB_SCREEN);
  ASSERT_EQ(inventory[0], "*Chicken Soup");
  EXPECT_EQ(itemSlot, 1);
  press(SDLK_RETURN);
  runFrames(1);
  ASSERT_EQ(phase, PHASE_GAME_OVER);
  runFrames(second);
  EXPECT_FALSE(quitRequested);
  press(SDLK_RETURN);
  EXPECT_TRUE(quitRequested);
}

static std::string rateName(const ::testing::TestParamInfo<double>& info) {
  std::string name = std::to_string(info.param);
  std::string out = info.param < 0 ? "minus" : "";
  for (char c : name.substr(info.param < 0 ? 1 : 0)) out += c == '.' ? '_' : c;
  while (out.back() == '0') out.pop_back();
  if (out.back() == '_') out.pop_back();
  return "fps" + out;
}

INSTANTIATE_TEST_SUITE_P(Rates, EveryAcceptedRate,
                         ::testing::Values(60.0, 30.0, 12.5, 6.0, 2.0, 1.0, 59.94, 144.0, 1000.0),
                         rateName);
