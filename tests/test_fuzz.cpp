// Hostile input: whole battles played by seeded random keyboard, controller,
// window and quit events (and events of the types the game ignores), every frame
// checked against what must always hold. A battle ends with a quit, with
// Enter on the game-over screen, or at its frame limit.
//
// Each battle runs in a process of its own, so that a crash or a sanitizer
// report ends that battle alone and names its seed: a child made by a death
// test, which plays the battle, shuts the game down (so that the leak checker
// looks at it too) and exits 0 when nothing broke. KESTRUNE_FUZZ_BATTLES sets the number of battles per
// rate (a longer run); a failing child prints its seed, and
// KESTRUNE_FUZZ_FIRST_SEED makes a run start from it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "harness.h"
#include "virtual_pad.h"

namespace {

const int DEFAULT_BATTLES = 3;         // per rate: quick enough for every test run
const int FRAMES_AFTER_FIRST_TURN = 600;

int settingFromEnvironment(const char* name, int fallback) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return fallback;
  return std::atoi(value);
}

// The game's own keys most often, then keys it has no use for.
const SDL_Keycode GAME_KEYS[] = {SDLK_LEFT, SDLK_RIGHT, SDLK_UP,     SDLK_DOWN,
                                 SDLK_RETURN, SDLK_x,   SDLK_ESCAPE};
const SDL_Keycode OTHER_KEYS[] = {SDLK_KP_ENTER, SDLK_RETURN2, SDLK_a,     SDLK_z,
                                  SDLK_SPACE,    SDLK_BACKSPACE, SDLK_TAB, SDLK_LSHIFT,
                                  SDLK_F4,       SDLK_0,        SDLK_UNKNOWN};
// What a window manager and the X server send a window.
const Uint8 WINDOW_EVENTS[] = {
    SDL_WINDOWEVENT_SHOWN,        SDL_WINDOWEVENT_EXPOSED,     SDL_WINDOWEVENT_MOVED,
    SDL_WINDOWEVENT_RESIZED,      SDL_WINDOWEVENT_SIZE_CHANGED, SDL_WINDOWEVENT_MINIMIZED,
    SDL_WINDOWEVENT_RESTORED,     SDL_WINDOWEVENT_ENTER,       SDL_WINDOWEVENT_LEAVE,
    SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_FOCUS_LOST,  SDL_WINDOWEVENT_TAKE_FOCUS,
    SDL_WINDOWEVENT_HIDDEN,       SDL_WINDOWEVENT_CLOSE};
const Uint32 IGNORED_TYPES[] = {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEWHEEL,
                                SDL_TEXTINPUT,   SDL_TEXTEDITING,     SDL_FINGERDOWN};

// A controller's inputs: its mapped buttons most often, the others, and the
// axes anywhere from end to end (across the stick's thresholds or short of them).
const SDL_GameControllerButton PAD_BUTTONS[] = {
    SDL_CONTROLLER_BUTTON_DPAD_UP,   SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_A,        SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_B,         SDL_CONTROLLER_BUTTON_BACK,      SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,         SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_GUIDE};
const SDL_GameControllerAxis PAD_AXES[] = {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY,
                                           SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY,
                                           SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_TRIGGERLEFT};

// The battle's one controller, plugged in and out now and then.
VirtualPad pad{nullptr, -1};
int padInputs = 0, padPlugs = 0;  // made in the battle

template <class T, size_t N>
T pick(std::mt19937& random, const T (&table)[N]) {
  return table[random() % N];
}

void pushKeyEvent(std::mt19937& random, Uint32 type, SDL_Keycode key) {
  SDL_Event e{};
  e.type = type;
  e.key.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = type == SDL_KEYDOWN && random() % 8 == 0 ? 1 : 0;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  e.key.windowID = SDL_GetWindowID(window);
  SDL_PushEvent(&e);
}

void pushWindowEvent(Uint8 which) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = which;
  e.window.windowID = SDL_GetWindowID(window);
  if (which == SDL_WINDOWEVENT_RESIZED || which == SDL_WINDOWEVENT_SIZE_CHANGED) {
    e.window.data1 = 800;
    e.window.data2 = 600;
  }
  SDL_PushEvent(&e);
}

void pushOtherEvent(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  SDL_PushEvent(&e);
}

SDL_Keycode randomKey(std::mt19937& random) {
  return random() % 6 == 0 ? pick(random, OTHER_KEYS) : pick(random, GAME_KEYS);
}

// A button pressed or let go, an axis moved, or now and then the pad
// unplugged (or plugged in again).
void usePad(std::mt19937& random) {
  unsigned roll = static_cast<unsigned>(random() % 100);
  if (pad.joystick == nullptr) {
    if (roll < 30) {
      pad = plugInPad();
      padPlugs++;
    }
  } else if (roll < 3) {
    unplugPad(pad);
  } else if (roll < 60) {
    padInputs++;
    setPadButton(pad, pick(random, PAD_BUTTONS), random() % 2 == 0);
  } else {
    padInputs++;
    setPadAxis(pad, pick(random, PAD_AXES), static_cast<Sint16>(static_cast<int>(random() % 65536) - 32768));
  }
}

// What is pushed before one frame: mostly nothing or one key, sometimes a
// release, a pad's input, a window event, an ignored event, a burst of keys
// that queues up, and rarely a quit.
void pushEventsForFrame(std::mt19937& random, int quitOdds) {
  unsigned roll = static_cast<unsigned>(random() % 1000);
  if (roll >= 445 && roll < 545) {
    usePad(random);
  } else if (roll < 250) {
    pushKeyEvent(random, SDL_KEYDOWN, randomKey(random));
  } else if (roll < 350) {
    pushKeyEvent(random, SDL_KEYUP, randomKey(random));
  } else if (roll < 390) {
    pushWindowEvent(pick(random, WINDOW_EVENTS));
  } else if (roll < 430) {
    pushOtherEvent(pick(random, IGNORED_TYPES));
  } else if (roll < 445) {
    for (unsigned n = 2 + static_cast<unsigned>(random() % 5); n > 0; n--) {
      pushKeyEvent(random, random() % 3 == 0 ? SDL_KEYUP : SDL_KEYDOWN, randomKey(random));
    }
  }
  if (random() % static_cast<unsigned>(quitOdds) == 0) pushQuit();
}

bool heartInside(SDL_FPoint heart, SDL_Rect box) {
  SDL_Point size = heartSize();
  return heart.x >= static_cast<float>(box.x) &&
         heart.x <= static_cast<float>(box.x + box.w - size.x) &&
         heart.y >= static_cast<float>(box.y) && heart.y <= static_cast<float>(box.y + box.h - size.y);
}

std::string describe(SDL_FPoint heart, SDL_Rect box) {
  return "heart at (" + std::to_string(heart.x) + ", " + std::to_string(heart.y) + "), box (" +
         std::to_string(box.x) + ", " + std::to_string(box.y) + ", " + std::to_string(box.w) +
         ", " + std::to_string(box.h) + ")";
}

// What must hold after any frame; the first rule broken, or "" when all hold.
// boxBefore is the box the frame started with: the heart steps inside the box
// placed on the frame before.
std::string brokenRule(int frame, SDL_Rect boxBefore) {
  auto number = [](const char* name, double value) { return std::string(name) + " " + std::to_string(value); };
  if (phase != PHASE_ENEMY && phase != PHASE_PLAYER && phase != PHASE_GAME_OVER) {
    return number("phase", phase);
  }
  if (menuChoice < CHOICE_FIGHT || menuChoice > CHOICE_MERCY) return number("menuChoice", menuChoice);
  if (subState < SUB_CHOOSING || subState > SUB_ACTION) return number("subState", subState);
  if (itemPage != 1 && itemPage != 2) return number("itemPage", itemPage);
  if (itemSlot < 1 || itemSlot > 4) return number("itemSlot", itemSlot);
  bool gridOpen = phase == PHASE_PLAYER && menuChoice == CHOICE_ITEM && subState == SUB_SCREEN;
  if (gridOpen && !slotHoldsItem(itemPage, itemSlot)) {
    return "the item cursor on page " + std::to_string(itemPage) + " slot " +
           std::to_string(itemSlot) + " of " + std::to_string(inventory.size()) + " items";
  }
  // The enemy's turn from its first frame on (an attack hands the turn over
  // at the end of a frame, for the next one): the heart stepped and stayed in
  // the box of the frame before, or, on the first frame of one of the first
  // three turns, starts in the box drawn on it.
  if (phase == PHASE_ENEMY && enemyTurnStartFrame <= frame) {
    bool placedAtStart = frame == enemyTurnStartFrame && turn <= 3;
    SDL_Rect box = placedAtStart ? battleBox : boxBefore;
    if (!heartInside(heartPos, box)) return "outside its box: " + describe(heartPos, box);
    if (!heartInside(heartPos, battleBox)) return "drawn outside: " + describe(heartPos, battleBox);
  }
  if (pads.size() > 1) return number("open controllers", static_cast<double>(pads.size()));
  if (!std::isfinite(hp)) return number("hp", hp);
  if (!std::isfinite(shownHp)) return number("shownHp", shownHp);
  return "";
}

// One battle at a rate from a seed, in this process: prints one line about it
// to standard error and exits 0 when every frame held, 1 at the first frame
// that broke a rule.
[[noreturn]] void playBattle(double fps, unsigned seed) {
  allowBackgroundPadEvents();  // the dummy window never has focus
  startGame(fps);
  pad = plugInPad();
  std::srand(seed);  // the flavour texts and the Bird Jam
  std::seed_seq seeds{seed, static_cast<unsigned>(fps * 100.0)};
  std::mt19937 random(seeds);
  int firstTurnFrames = static_cast<int>(2.0 * fps) + 2;
  int limit = firstTurnFrames + FRAMES_AFTER_FIRST_TURN;
  int quitOdds = 4 * limit;  // about one battle in five ends by a quit
  int playerFrames = 0, gridFrames = 0, attackFrames = 0, laterEnemyFrames = 0;
  bool gameOver = false;
  std::string broken;
  int frame = 0;
  while (frame < limit && !quitRequested && broken.empty()) {
    pushEventsForFrame(random, quitOdds);
    SDL_Rect boxBefore = battleBox;
    runFrames(1);
    broken = brokenRule(frame, boxBefore);
    playerFrames += phase == PHASE_PLAYER;
    gridFrames += phase == PHASE_PLAYER && menuChoice == CHOICE_ITEM && subState == SUB_SCREEN;
    attackFrames += phase == PHASE_PLAYER && menuChoice == CHOICE_FIGHT && subState == SUB_ACTION;
    laterEnemyFrames += phase == PHASE_ENEMY && turn > 1;
    gameOver = gameOver || phase == PHASE_GAME_OVER;
    frame++;
  }
  const char* ending = "the frame limit";
  if (quitRequested) ending = event.type == SDL_QUIT ? "a quit" : "Enter on the game-over screen";
  if (!broken.empty()) ending = "a broken rule";
  std::fprintf(stderr,
               "battle %u at %g fps: %d frames, ended by %s%s; player's turn %d, item grid %d, "
               "attack bar %d, later enemy turn %d; pad inputs %d, plugged in again %d\n",
               seed, fps, frame, ending, gameOver ? " (game over)" : "", playerFrames, gridFrames,
               attackFrames, laterEnemyFrames, padInputs, padPlugs);
  if (!broken.empty()) std::fprintf(stderr, "frame %d: %s\n", frame - 1, broken.c_str());
  shutdownGame();
  std::exit(broken.empty() ? 0 : 1);
}

// Matches a child's standard error that holds its battle line, and keeps
// the text for the totals.
struct KeepsBattleLine : testing::MatcherInterface<const std::string&> {
  std::string* kept;
  explicit KeepsBattleLine(std::string* into) : kept(into) {}
  bool MatchAndExplain(const std::string& text, testing::MatchResultListener*) const override {
    *kept = text;
    return text.find("battle ") != std::string::npos;
  }
  void DescribeTo(std::ostream* out) const override { *out << "holds the battle's line"; }
};

class FuzzBattles : public testing::TestWithParam<double> {};

TEST_P(FuzzBattles, EveryFrameStaysInRange) {
  const double fps = GetParam();
  int battles = settingFromEnvironment("KESTRUNE_FUZZ_BATTLES", DEFAULT_BATTLES);
  int firstSeed = settingFromEnvironment("KESTRUNE_FUZZ_FIRST_SEED", 1);
  ASSERT_GE(battles, 1) << "KESTRUNE_FUZZ_BATTLES is a number of battles";
  const char* const ENDINGS[] = {"a quit", "Enter on the game-over screen", "the frame limit"};
  int endings[3] = {0, 0, 0};
  int gameOvers = 0;
  long long frames = 0;
  for (int i = 0; i < battles; i++) {
    unsigned seed = static_cast<unsigned>(firstSeed + i);
    std::string summary;
    testing::Matcher<const std::string&> keepsLine(new KeepsBattleLine(&summary));
    EXPECT_EXIT(playBattle(fps, seed), testing::ExitedWithCode(0), keepsLine)
        << "battle " << seed << " at " << fps << " fps";
    std::printf("%s", summary.c_str());
    size_t at = summary.find("fps: ");
    if (at != std::string::npos) frames += std::atoll(summary.c_str() + at + 5);
    for (int k = 0; k < 3; k++) endings[k] += summary.find(ENDINGS[k]) != std::string::npos;
    gameOvers += summary.find("(game over)") != std::string::npos;
  }
  std::printf("%d battles at %g fps, %lld frames; ended by a quit %d, by Enter on the game-over "
              "screen %d, at the frame limit %d; %d reached the game-over screen\n",
              battles, fps, frames, endings[0], endings[1], endings[2], gameOvers);
  EXPECT_EQ(endings[0] + endings[1] + endings[2], battles) << "every battle came to its end";
}

INSTANTIATE_TEST_SUITE_P(Rates, FuzzBattles, testing::ValuesIn(TRIED_RATES), triedRateName);

}  // namespace
