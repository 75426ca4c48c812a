// A game controller plays the battle: SDL's virtual controller, with its
// real events through the real queue, against the keyboard's keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "harness.h"
#include "virtual_pad.h"

namespace {

const SDL_Keycode ENTER = SDLK_RETURN;
const SDL_Keycode LEFT = SDLK_LEFT;
const SDL_Keycode RIGHT = SDLK_RIGHT;
const SDL_Keycode UP = SDLK_UP;
const SDL_Keycode DOWN = SDLK_DOWN;

const SDL_GameControllerAxis STICK_X = SDL_CONTROLLER_AXIS_LEFTX;
const SDL_GameControllerAxis STICK_Y = SDL_CONTROLLER_AXIS_LEFTY;

// One input of the pad: a button pressed or let go, or an axis moved.
struct PadInput {
  enum Kind { NONE, BUTTON, AXIS } kind;
  int which;  // the button or the axis
  int value;  // 1 or 0 for a button, the position for an axis
};
PadInput button(SDL_GameControllerButton b, bool down) { return {PadInput::BUTTON, b, down ? 1 : 0}; }
PadInput axis(SDL_GameControllerAxis a, int value) { return {PadInput::AXIS, a, value}; }
const PadInput NO_PAD_INPUT{PadInput::NONE, 0, 0};

void apply(const VirtualPad& pad, const PadInput& input) {
  if (input.kind == PadInput::BUTTON) {
    setPadButton(pad, static_cast<SDL_GameControllerButton>(input.which), input.value != 0);
  } else if (input.kind == PadInput::AXIS) {
    setPadAxis(pad, static_cast<SDL_GameControllerAxis>(input.which), static_cast<Sint16>(input.value));
  }
}

// The event the last frame took, as the battle reads it (no time stamp).
std::string takenEvent() {
  std::ostringstream out;
  out << event.type;
  if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
    out << " sym " << event.key.keysym.sym << " scan " << event.key.keysym.scancode << " state "
        << int{event.key.state} << " repeat " << int{event.key.repeat} << " window "
        << event.key.windowID;
  }
  return out.str();
}

bool arrowHeld(SDL_Keycode key) {
  auto found = heldKeys.find(key);
  return found != heldKeys.end() && found->second;
}

bool anyArrowHeld() { return arrowHeld(UP) || arrowHeld(DOWN) || arrowHeld(LEFT) || arrowHeld(RIGHT); }

// Runs a frame with the last event cleared: afterwards `event` is empty
// unless the frame took one.
void runFrameNoting() {
  event = SDL_Event{};
  runFrames(1);
}

// From the player's first turn to a later enemy turn, which lasts: ITEM, the
// first item, its text left.
void reachLaterEnemyTurn() {
  pressKeys({RIGHT, RIGHT, ENTER, ENTER, ENTER});
  ASSERT_EQ(phase, PHASE_ENEMY);
  ASSERT_EQ(turn, 2);
}

}  // namespace

// ---------------------------------------------------------------------------
// The same battle from the keyboard and from the pad, frame by frame.
// ---------------------------------------------------------------------------

namespace {

// One step of a script: after `wait` frames (UNTIL_MENU: until the frame
// after the one the player's turn begins on), the keyboard presses or lets go
// of `key` (0: nothing), or the pad makes `pad`, the input that stands for it.
const int UNTIL_MENU = -1;
struct Step {
  int wait;
  SDL_Keycode key;
  bool down;
  PadInput pad;
};

Step dpad(int wait, SDL_Keycode key, bool down) {
  SDL_GameControllerButton b = key == UP     ? SDL_CONTROLLER_BUTTON_DPAD_UP
                               : key == DOWN ? SDL_CONTROLLER_BUTTON_DPAD_DOWN
                               : key == LEFT ? SDL_CONTROLLER_BUTTON_DPAD_LEFT
                                             : SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
  return {wait, key, down, button(b, down)};
}
Step press(int wait, SDL_Keycode key, SDL_GameControllerButton b) { return {wait, key, true, button(b, true)}; }
Step release(int wait, SDL_Keycode key, SDL_GameControllerButton b) { return {wait, key, false, button(b, false)}; }
// A stick motion that crosses a threshold (the key) or none (0).
Step stick(int wait, SDL_GameControllerAxis a, int value, SDL_Keycode key = 0, bool down = true) {
  return {wait, key, down, axis(a, value)};
}
// A pad input that stands for no key.
Step quiet(int wait, PadInput input) { return {wait, 0, false, input}; }

const SDL_GameControllerButton A = SDL_CONTROLLER_BUTTON_A;
const SDL_GameControllerButton B = SDL_CONTROLLER_BUTTON_B;
const SDL_GameControllerButton BACK = SDL_CONTROLLER_BUTTON_BACK;
const SDL_GameControllerButton START = SDL_CONTROLLER_BUTTON_START;

// The opening turn's steering (its first 12 frames, within the two seconds
// of the slowest rate tried), then the menu.
const std::vector<Step> OPENING = {
    stick(3, STICK_X, 20000, RIGHT),
    dpad(2, UP, true),                       // up and right together
    stick(1, STICK_X, 12000),                // still past the release point: held
    stick(1, STICK_X, 5000, RIGHT, false),   // let go
    stick(1, STICK_X, -30000, LEFT),
    stick(1, STICK_X, 25000, RIGHT),         // swung across: Right pressed, Left let go
    dpad(1, UP, false),
    stick(1, STICK_X, 0, RIGHT, false),
    stick(0, STICK_Y, 17000, DOWN),          // two inputs before one frame
    dpad(0, LEFT, true),
    stick(1, STICK_Y, -2000, DOWN, false),
    dpad(0, LEFT, false),
};

// The menu: every command's screen opened and left, the item grid walked.
const std::vector<Step> MENU = {
    dpad(UNTIL_MENU, RIGHT, true),  // ACT
    dpad(2, RIGHT, false),
    press(2, ENTER, A),
    release(1, ENTER, A),
    press(2, SDLK_ESCAPE, BACK),
    release(2, SDLK_ESCAPE, BACK),
    stick(2, STICK_X, 30000, RIGHT),  // ITEM
    stick(3, STICK_X, 0, RIGHT, false),
    press(2, ENTER, START),  // the grid
    release(1, ENTER, START),
    stick(2, STICK_Y, 32767, DOWN),  // slot 3
    stick(2, STICK_Y, 0, DOWN, false),
    dpad(2, RIGHT, true),  // slot 4
    dpad(1, RIGHT, false),
    stick(2, STICK_X, -32768, LEFT),  // slot 3
    stick(2, STICK_X, 20000, RIGHT),  // slot 4
    stick(2, STICK_X, 100, RIGHT, false),
    press(2, SDLK_x, B),  // the grid closes
    release(1, SDLK_x, B),
    quiet(2, button(SDL_CONTROLLER_BUTTON_Y, true)),
    quiet(1, axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767)),
    quiet(1, axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767)),
    quiet(1, button(SDL_CONTROLLER_BUTTON_Y, false)),
    dpad(1, LEFT, true),  // ACT
    dpad(1, LEFT, false),
    dpad(1, LEFT, true),  // FIGHT
    dpad(1, LEFT, false),
    dpad(1, LEFT, true),  // MERCY
    dpad(1, LEFT, false),
    press(2, ENTER, A),
    release(1, ENTER, A),
    press(2, ENTER, A),  // its reply
    release(1, ENTER, A),
    stick(2, STICK_X, 20000, RIGHT),  // FIGHT
    stick(1, STICK_X, -100, RIGHT, false),
    press(2, ENTER, A),
    release(1, ENTER, A),
    press(2, SDLK_x, B),
    release(1, SDLK_x, B),
    dpad(2, RIGHT, true),  // ACT
    dpad(1, RIGHT, false),
    dpad(1, RIGHT, true),  // ITEM
    dpad(1, RIGHT, false),
    press(2, ENTER, A),  // the grid, on slot 4 again
};

std::vector<Step> concat(std::vector<std::vector<Step>> parts) {
  std::vector<Step> steps;
  for (const std::vector<Step>& part : parts) steps.insert(steps.end(), part.begin(), part.end());
  return steps;
}

// The item on slot 4 used, its text left, and the later enemy turn steered.
const std::vector<Step> TO_LATER_ENEMY_TURN = concat({OPENING, MENU, {
    release(1, ENTER, A),
    press(2, ENTER, A),
    release(1, ENTER, A),
    press(30, ENTER, START),  // the enemy's turn
    release(1, ENTER, START),
    stick(2, STICK_Y, -20000, UP),
    dpad(3, LEFT, true),
    stick(4, STICK_Y, -8000),  // not back past -8000: Up still held
    stick(2, STICK_Y, -7999, UP, false),
    dpad(0, RIGHT, true),  // both sides of the d-pad: the newer wins
    dpad(3, LEFT, false),
    dpad(3, RIGHT, false),
}});

// The grid kept slot 4: Up goes to slot 2, the poisoned soup.
const std::vector<Step> TO_GAME_OVER = concat({OPENING, MENU, {
    release(1, ENTER, A),
    dpad(2, UP, true),
    dpad(1, UP, false),
    press(2, ENTER, A),  // the soup
    release(1, ENTER, A),
    press(10, ENTER, START),  // on the game-over screen: the program ends
}});

struct ScriptCase {
  const char* name;
  const std::vector<Step>* steps;
  int phase;       // at the end
  int turn;
  bool quit;
};

void PrintTo(const ScriptCase& c, std::ostream* out) { *out << c.name; }

// The state a frame leaves, everything the battle and the screen show.
std::string frameTrace() {
  std::vector<Uint32> screen = readScreen();
  uint64_t hash = 1469598103934665603ull;  // FNV-1a over the frame's pixels
  for (Uint32 pixel : screen) hash = (hash ^ pixel) * 1099511628211ull;
  std::ostringstream out;
  out << "frame " << frameCount - 1 << " phase " << phase << " turn " << turn << " choice "
      << menuChoice << " sub " << subState << " page " << itemPage << " slot " << itemSlot
      << " textStart " << dialogueStartFrame << " enemyStart " << enemyTurnStartFrame
      << " locked " << attackLocked << " lockFrame " << attackLockFrame << " items "
      << inventory.size() << " hp " << hp << " shown " << shownHp << " speed " << heartSpeed
      << " heart " << heartPos.x << "," << heartPos.y << " cursor " << targetCursorX << " held";
  for (auto& [key, held] : heldKeys) out << " " << key << "=" << held;
  out << " quit " << quitRequested << " event " << takenEvent() << " screen " << hash
      << " text " << dialogueText;
  return out.str();
}

// Plays the script from the keyboard or from a pad plugged in before start,
// writing one trace line per frame; exits 0 when it ends in the case's state.
[[noreturn]] void playScript(const ScriptCase& c, bool fromPad, double fps, const std::string& path) {
  allowBackgroundPadEvents();
  VirtualPad pad{nullptr, -1};
  if (fromPad) {
    startJoysticksEarly();
    pad = plugInPad();
  }
  startGame(fps);
  std::srand(1);  // the flavour texts
  std::ofstream out(path);
  auto frame = [&] {
    runFrames(1);
    out << frameTrace() << "\n";
  };
  for (const Step& step : *c.steps) {
    if (step.wait == UNTIL_MENU) {
      while (phase != PHASE_PLAYER) frame();
      frame();
    }
    for (int i = 0; i < step.wait; i++) frame();
    if (fromPad) {
      apply(pad, step.pad);
    } else if (step.key != 0) {
      if (step.down) pushKeyDown(step.key);
      if (!step.down) pushKeyUp(step.key);
    }
  }
  for (int i = 0; i < 20 && !quitRequested; i++) frame();
  out.close();
  bool ended = phase == c.phase && turn == c.turn && quitRequested == c.quit;
  std::fprintf(stderr, "%s from the %s: phase %d turn %d quit %d, pads open %zu\n", c.name,
               fromPad ? "pad" : "keyboard", phase, turn, quitRequested, pads.size());
  shutdownGame();
  std::exit(ended ? 0 : 1);
}

std::vector<std::string> linesOf(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class GamepadScript : public testing::TestWithParam<std::tuple<ScriptCase, double>> {};

}  // namespace

// Each run in a child of its own, since the battle starts once per process.
TEST_P(GamepadScript, ThePadReachesTheKeyboardsStateOnEveryFrame) {
  const ScriptCase& c = std::get<0>(GetParam());
  double fps = std::get<1>(GetParam());
  TempDir dir("kestrune-pad");
  std::string keyboardTrace = (dir.path / "keyboard.txt").string();
  std::string padTrace = (dir.path / "pad.txt").string();
  EXPECT_EXIT(playScript(c, false, fps, keyboardTrace), testing::ExitedWithCode(0), "from the keyboard");
  EXPECT_EXIT(playScript(c, true, fps, padTrace), testing::ExitedWithCode(0), "from the pad: .* pads open 1");
  std::vector<std::string> keyboard = linesOf(keyboardTrace);
  std::vector<std::string> pad = linesOf(padTrace);
  ASSERT_GT(keyboard.size(), 50u) << "the script ran";
  ASSERT_EQ(pad.size(), keyboard.size());
  for (size_t i = 0; i < keyboard.size(); i++) {
    ASSERT_EQ(pad[i], keyboard[i]) << "first difference on frame " << i;
  }
}

const ScriptCase SCRIPTS[] = {
    {"ToTheLaterEnemyTurn", &TO_LATER_ENEMY_TURN, PHASE_ENEMY, 2, false},
    {"ToTheGameOverAndOut", &TO_GAME_OVER, PHASE_GAME_OVER, 1, true},
};

std::string scriptCaseName(const testing::TestParamInfo<std::tuple<ScriptCase, double>>& param) {
  testing::TestParamInfo<double> rate(std::get<1>(param.param), 0);
  return std::string(std::get<0>(param.param).name) + "_" + triedRateName(rate);
}

INSTANTIATE_TEST_SUITE_P(Gamepad, GamepadScript,
                         testing::Combine(testing::ValuesIn(SCRIPTS), testing::ValuesIn(TRIED_RATES)),
                         scriptCaseName);
