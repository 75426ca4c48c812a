// A game controller plays the battle: SDL's virtual controller, with its
// real events through the real queue, against the keyboard's keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "harness.h"
#include "virtual_pad.h"

namespace {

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

// The system's events pumped and the pads read, as a frame does before it
// takes its event.
void pumpAsAFrame() {
  SDL_PumpEvents();
  updatePads();
}

// Runs frames until the pad's inputs made so far are taken.
void takePadEvents() {
  pumpAsAFrame();
  takeStartupEvents();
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
// writing one trace line per frame to standard error ("T " and the line);
// exits 0 when it ends in the case's state.
[[noreturn]] void playScript(const ScriptCase& c, bool fromPad, double fps) {
  allowBackgroundPadEvents();
  VirtualPad pad{nullptr, -1};
  if (fromPad) {
    startJoysticksEarly();
    pad = plugInPad();
  }
  startGame(fps);
  std::srand(1);  // the flavour texts
  auto frame = [] {
    runFrames(1);
    std::fprintf(stderr, "T %s\n", frameTrace().c_str());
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
  bool ended = phase == c.phase && turn == c.turn && quitRequested == c.quit;
  size_t padsOpen = pads.size();
  std::fprintf(stderr, "%s from the %s: phase %d turn %d quit %d, pads open %zu\n", c.name,
               fromPad ? "pad" : "keyboard", phase, turn, quitRequested, padsOpen);
  shutdownGame();
  std::exit(ended && padsOpen == (fromPad ? 1u : 0u) ? 0 : 1);
}

// Matches a child's standard error that holds its ending line, and keeps its
// trace lines.
struct KeepsTrace : testing::MatcherInterface<const std::string&> {
  std::vector<std::string>* kept;
  const char* ending;
  KeepsTrace(std::vector<std::string>* into, const char* endingText) : kept(into), ending(endingText) {}
  bool MatchAndExplain(const std::string& text, testing::MatchResultListener*) const override {
    std::istringstream in(text);
    kept->clear();
    bool ended = false;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("T ", 0) == 0) kept->push_back(line.substr(2));
      ended = ended || line.find(ending) != std::string::npos;
    }
    return ended;
  }
  void DescribeTo(std::ostream* out) const override { *out << "has a line with \"" << ending << "\""; }
};

class GamepadScript : public testing::TestWithParam<std::tuple<ScriptCase, double>> {};

}  // namespace

// Each run in a child of its own, since the battle starts once per process.
TEST_P(GamepadScript, ThePadReachesTheKeyboardsStateOnEveryFrame) {
  const ScriptCase& c = std::get<0>(GetParam());
  double fps = std::get<1>(GetParam());
  // The traces come back on the children's standard error: on Windows a
  // child is this program started again, which would not find a file this
  // run named.
  std::vector<std::string> keyboard, pad;
  testing::Matcher<const std::string&> keyboardTrace(new KeepsTrace(&keyboard, "from the keyboard"));
  testing::Matcher<const std::string&> padTrace(new KeepsTrace(&pad, "from the pad"));
  EXPECT_EXIT(playScript(c, false, fps), testing::ExitedWithCode(0), keyboardTrace);
  EXPECT_EXIT(playScript(c, true, fps), testing::ExitedWithCode(0), padTrace);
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

static std::string scriptCaseName(
    const testing::TestParamInfo<std::tuple<ScriptCase, double>>& param) {
  testing::TestParamInfo<double> rate(std::get<1>(param.param), 0);
  return std::string(std::get<0>(param.param).name) + "_" + triedRateName(rate);
}

INSTANTIATE_TEST_SUITE_P(Gamepad, GamepadScript,
                         testing::Combine(testing::ValuesIn(SCRIPTS), testing::ValuesIn(TRIED_RATES)),
                         scriptCaseName);

// ---------------------------------------------------------------------------
// The stick's thresholds: past 16000 presses, below 8000 lets go.
// ---------------------------------------------------------------------------

namespace {

struct StickMove {
  SDL_GameControllerAxis axis;
  int value;
  Uint32 type;  // the key event the frame takes, 0: none
  SDL_Keycode key;
};

const Uint32 NONE = 0;
const Uint32 DOWN_EVENT = SDL_KEYDOWN;
const Uint32 UP_EVENT = SDL_KEYUP;

// In order, from a centred stick.
const StickMove STICK_MOVES[] = {
    {STICK_X, 12000, NONE, 0},         {STICK_X, 16000, NONE, 0},
    {STICK_X, 16001, DOWN_EVENT, RIGHT}, {STICK_X, 32767, NONE, 0},
    {STICK_X, 8000, NONE, 0},          {STICK_X, 7999, UP_EVENT, RIGHT},
    {STICK_X, 15000, NONE, 0},         {STICK_X, -16000, NONE, 0},
    {STICK_X, -16001, DOWN_EVENT, LEFT}, {STICK_X, -8000, NONE, 0},
    {STICK_X, -7999, UP_EVENT, LEFT},   {STICK_X, 20000, DOWN_EVENT, RIGHT},
    {STICK_X, -20000, DOWN_EVENT, LEFT}, {STICK_X, -32768, NONE, 0},
    {STICK_Y, -30000, DOWN_EVENT, UP},   {STICK_X, 0, UP_EVENT, LEFT},
    {STICK_Y, 30000, DOWN_EVENT, DOWN},  {STICK_Y, 9000, NONE, 0},
    {STICK_Y, 0, UP_EVENT, DOWN},
};

}  // namespace

class GamepadStick : public testing::TestWithParam<double> {};

TEST_P(GamepadStick, PressesPastSixteenThousandAndLetsGoBelowEightThousand) {
  allowBackgroundPadEvents();
  startPlayerTurn(GetParam());
  reachLaterEnemyTurn();
  VirtualPad pad = plugInPad();
  runFrames(1);
  ASSERT_EQ(pads.count(pad.id), 1u);
  for (const StickMove& move : STICK_MOVES) {
    setPadAxis(pad, move.axis, static_cast<Sint16>(move.value));
    runFrameNoting();
    std::string expected = "0";
    if (move.type != NONE) {
      std::ostringstream out;
      out << move.type << " sym " << move.key << " scan " << SDL_GetScancodeFromKey(move.key)
          << " state " << (move.type == SDL_KEYDOWN ? 1 : 0) << " repeat 0 window "
          << SDL_GetWindowID(window);
      expected = out.str();
    }
    EXPECT_EQ(takenEvent(), expected) << "axis " << move.axis << " to " << move.value;
    EXPECT_EQ(queuedEvents(), SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_JOYAXISMOTION, SDL_JOYAXISMOTION))
        << "at most the raw joystick event behind it is left, for the next frame to pass over";
  }
  EXPECT_FALSE(anyArrowHeld());
}

INSTANTIATE_TEST_SUITE_P(Gamepad, GamepadStick, testing::ValuesIn(TRIED_RATES), triedRateName);

// The d-pad and the stick pressing the same arrow hold it together: it is
// let go when neither holds it any more.
TEST(GamepadStick, AndTheDpadHoldOneArrowTogether) {
  allowBackgroundPadEvents();
  startPlayerTurn();
  reachLaterEnemyTurn();
  VirtualPad pad = plugInPad();
  runFrames(1);
  setPadButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  runFrameNoting();
  EXPECT_EQ(event.type, static_cast<Uint32>(SDL_KEYDOWN));
  for (int value : {-30000, 0}) {
    setPadAxis(pad, STICK_X, static_cast<Sint16>(value));
    runFrameNoting();
    EXPECT_EQ(event.type, 0u) << "the stick to " << value << " while the d-pad holds Left";
    EXPECT_TRUE(arrowHeld(LEFT));
  }
  setPadAxis(pad, STICK_X, -30000);
  runFrames(1);
  setPadButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
  runFrameNoting();
  EXPECT_EQ(event.type, 0u) << "the stick still holds Left";
  setPadAxis(pad, STICK_X, 0);
  runFrameNoting();
  EXPECT_EQ(event.type, static_cast<Uint32>(SDL_KEYUP));
  EXPECT_EQ(event.key.keysym.sym, LEFT);
  EXPECT_FALSE(arrowHeld(LEFT));
}

// ---------------------------------------------------------------------------
// What stands for no key uses no frame.
// ---------------------------------------------------------------------------

namespace {

// Everything on the pad that is no key: the other buttons, the right stick,
// the triggers, and the left stick short of its threshold.
const PadInput QUIET_INPUTS[] = {
    button(SDL_CONTROLLER_BUTTON_X, true),          button(SDL_CONTROLLER_BUTTON_Y, true),
    button(SDL_CONTROLLER_BUTTON_GUIDE, true),      button(SDL_CONTROLLER_BUTTON_LEFTSTICK, true),
    button(SDL_CONTROLLER_BUTTON_RIGHTSTICK, true), button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true),
    button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true), button(SDL_CONTROLLER_BUTTON_MISC1, true),
    button(SDL_CONTROLLER_BUTTON_PADDLE1, true),    button(SDL_CONTROLLER_BUTTON_TOUCHPAD, true),
    axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767),        axis(SDL_CONTROLLER_AXIS_RIGHTY, -32768),
    axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767),   axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767),
    axis(STICK_X, 15999),                           axis(STICK_Y, -16000),
};

}  // namespace

class GamepadQuiet : public testing::TestWithParam<double> {};

// The pad's events queued ahead of a key, with their raw joystick events:
// the next frame takes the key; and a quit behind them goes first.
TEST_P(GamepadQuiet, InputsThatStandForNoKeyDoNotHoldUpTheNextKey) {
  allowBackgroundPadEvents();
  startPlayerTurn(GetParam());
  VirtualPad pad = plugInPad();
  runFrames(1);
  for (bool down : {true, false}) {
    for (PadInput input : QUIET_INPUTS) {
      if (input.kind == PadInput::BUTTON) input.value = down ? 1 : 0;
      if (input.kind == PadInput::AXIS && !down) input.value = 0;
      apply(pad, input);
    }
    pumpAsAFrame();
    ASSERT_GE(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_JOYAXISMOTION, SDL_JOYBUTTONUP), 14);
    ASSERT_GE(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_CONTROLLERAXISMOTION,
                             SDL_CONTROLLERBUTTONUP), 14);
    int choice = menuChoice;
    pushKeyDown(RIGHT);
    runFrames(1);
    EXPECT_EQ(menuChoice, choice % 4 + 1) << "the key was taken on the next frame";
    EXPECT_EQ(queuedEvents(), 0);
  }
  // A pad press and a quit behind it: the quit first.
  setPadButton(pad, SDL_CONTROLLER_BUTTON_A, true);
  pumpAsAFrame();
  pushQuit();
  runFrames(1);
  EXPECT_TRUE(quitRequested);
  EXPECT_EQ(subState, SUB_CHOOSING) << "A was not taken";
}

INSTANTIATE_TEST_SUITE_P(Gamepad, GamepadQuiet, testing::ValuesIn(TRIED_RATES), triedRateName);

// ---------------------------------------------------------------------------
// Unplugged with a direction held: the heart stops.
// ---------------------------------------------------------------------------

namespace {

struct HeldCase {
  const char* name;
  std::vector<PadInput> held;
  SDL_FPoint step;  // the heart's move per frame while held, in heartSpeed
};

void PrintTo(const HeldCase& c, std::ostream* out) { *out << c.name; }

const HeldCase HELD_CASES[] = {
    {"DpadRight", {button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true)}, {1, 0}},
    {"DpadUp", {button(SDL_CONTROLLER_BUTTON_DPAD_UP, true)}, {0, -1}},
    {"StickLeft", {axis(STICK_X, -32768)}, {-1, 0}},
    {"StickDown", {axis(STICK_Y, 20000)}, {0, 1}},
    {"StickUpAndDpadRight", {axis(STICK_Y, -20000), button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true)}, {1, -1}},
    {"StickAndDpadBothLeft", {axis(STICK_X, -20000), button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true)}, {-1, 0}},
};

}  // namespace

class GamepadUnplugged : public testing::TestWithParam<std::tuple<HeldCase, double>> {};

TEST_P(GamepadUnplugged, WithADirectionHeldStopsTheHeart) {
  const HeldCase& c = std::get<0>(GetParam());
  allowBackgroundPadEvents();
  startPlayerTurn(std::get<1>(GetParam()));
  reachLaterEnemyTurn();
  runFrames(2);
  VirtualPad pad = plugInPad();
  runFrames(1);  // the game opens it: from then on its inputs are reported
  for (const PadInput& input : c.held) {
    apply(pad, input);
    runFrames(1);
  }
  float speed = static_cast<float>(heartSpeed);
  heartPos = {390.0f, 360.0f};  // a step away from the box's sides at any rate
  SDL_FPoint before = heartPos;
  runFrames(1);
  EXPECT_EQ(heartPos.x, before.x + c.step.x * speed);
  EXPECT_EQ(heartPos.y, before.y + c.step.y * speed);
  unplugPad(pad);
  takePadEvents();  // the releases, one frame each, and the removal
  EXPECT_FALSE(anyArrowHeld());
  EXPECT_TRUE(pads.empty());
  before = heartPos;
  runFrames(5);
  EXPECT_EQ(heartPos.x, before.x) << "the heart stopped";
  EXPECT_EQ(heartPos.y, before.y);
}

// "<the case's name>_Fps<rate>", for a table of cases crossed with the rates tried.
template <typename Case>
std::string caseAndRateName(const testing::TestParamInfo<std::tuple<Case, double>>& param) {
  testing::TestParamInfo<double> rate(std::get<1>(param.param), 0);
  return std::string(std::get<0>(param.param).name) + "_" + triedRateName(rate);
}

INSTANTIATE_TEST_SUITE_P(Gamepad, GamepadUnplugged,
                         testing::Combine(testing::ValuesIn(HELD_CASES), testing::ValuesIn(TRIED_RATES)),
                         caseAndRateName<HeldCase>);

// A removal that comes with a direction still held (SDL centres a pad
// before reporting it gone; a removal queued by other means does not): the
// game lets go of the direction all the same.
TEST(GamepadUnplugged, ARemovalWithoutItsReleasesStillStopsTheHeart) {
  allowBackgroundPadEvents();
  startPlayerTurn();
  reachLaterEnemyTurn();
  VirtualPad pad = plugInPad();
  runFrames(1);
  setPadAxis(pad, STICK_X, 30000);
  setPadButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  takePadEvents();
  ASSERT_TRUE(arrowHeld(RIGHT));
  ASSERT_TRUE(arrowHeld(DOWN));
  SDL_Event removed{};
  removed.type = SDL_CONTROLLERDEVICEREMOVED;
  removed.cdevice.which = pad.id;
  SDL_PushEvent(&removed);
  takePadEvents();
  EXPECT_FALSE(anyArrowHeld());
  EXPECT_TRUE(pads.empty());
  // The pad itself goes afterwards: its releases name a controller that is closed.
  unplugPad(pad);
  pumpAsAFrame();
  EXPECT_GT(queuedEvents(), 0);
  SDL_Event lastTaken = event;
  runFrames(1);
  EXPECT_EQ(queuedEvents(), 0);
  EXPECT_EQ(event.type, lastTaken.type) << "nothing was taken";
  EXPECT_EQ(event.common.timestamp, lastTaken.common.timestamp);
}

// ---------------------------------------------------------------------------
// Plugged in at any time.
// ---------------------------------------------------------------------------

TEST(GamepadHotPlug, APadPluggedInMidBattleWorksAtOnceAndSoDoesTheNext) {
  allowBackgroundPadEvents();
  startPlayerTurn();
  EXPECT_TRUE(pads.empty());
  VirtualPad first = plugInPad();
  pushKeyDown(RIGHT);  // behind the plug-in: taken by the next frame
  runFrames(1);
  EXPECT_EQ(menuChoice, CHOICE_ACT);
  EXPECT_EQ(queuedEvents(), 0);
  ASSERT_EQ(pads.count(first.id), 1u);
  setPadButton(first, SDL_CONTROLLER_BUTTON_A, true);
  runFrames(1);
  EXPECT_EQ(subState, SUB_SCREEN) << "A opened ACT";
  // A second pad beside the first; then the first unplugged mid-screen.
  VirtualPad second = plugInPad();
  runFrames(1);
  EXPECT_EQ(pads.size(), 2u);
  setPadButton(first, SDL_CONTROLLER_BUTTON_A, false);
  unplugPad(first);
  setPadButton(second, SDL_CONTROLLER_BUTTON_B, true);
  takePadEvents();
  EXPECT_EQ(subState, SUB_CHOOSING) << "B on the second pad closed it";
  EXPECT_EQ(pads.size(), 1u);
  // The first one plugged in again comes back as a new controller.
  VirtualPad again = plugInPad();
  runFrames(1);
  EXPECT_NE(again.id, first.id);
  EXPECT_EQ(pads.size(), 2u);
  setPadButton(again, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  runFrames(1);
  EXPECT_EQ(menuChoice, CHOICE_ITEM);
}

TEST(GamepadHotPlug, APadPresentAtStartIsOpenedOnTheFirstFrame) {
  allowBackgroundPadEvents();
  startJoysticksEarly();
  VirtualPad pad = plugInPad();
  startGame();
  EXPECT_TRUE(pads.empty());
  runFrames(1);
  EXPECT_EQ(pads.count(pad.id), 1u);
  takePadEvents();
  setPadAxis(pad, STICK_Y, -30000);
  runFrames(1);
  EXPECT_TRUE(arrowHeld(UP));
}

// SDL reads a joystick (and checks its drivers for devices plugged in or
// out) when the game updates the pads: on every frame while a pad is open;
// while none is, at most every tenth of a second, here counted through a
// joystick that is no game controller (the game never opens it).
static int joystickReads = 0;
static void countRead(void*) { joystickReads++; }

TEST(GamepadHotPlug, PadsAreReadEveryFrameWhileOneIsOpenElseTenTimesASecond) {
  allowBackgroundPadEvents();
  startPlayerTurn();
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_FLIGHT_STICK;
  desc.naxes = 2;
  desc.name = "Kestrune test stick";
  desc.Update = countRead;
  int index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* stick = SDL_JoystickOpen(index);
  ASSERT_NE(stick, nullptr) << SDL_GetError();
  takeStartupEvents();
  ASSERT_TRUE(pads.empty());
  joystickReads = 0;
  Uint64 start = SDL_GetTicks64();
  int frames = 0;
  while (SDL_GetTicks64() - start < 500) {
    runFrames(1);
    frames++;
    SDL_Delay(5);
  }
  // At least two reads (a loaded machine may stall a frame), at most one for
  // every tenth of a second and the first; far fewer than the frames.
  ASSERT_GE(frames, 12) << "too few frames in 500 ms to tell";
  EXPECT_GE(joystickReads, 2) << "over 500 ms with no pad open";
  EXPECT_LE(joystickReads, 6) << "over 500 ms and " << frames << " frames with no pad open";

  VirtualPad pad = plugInPad();
  takePadEvents();
  ASSERT_EQ(pads.count(pad.id), 1u);
  joystickReads = 0;
  runFrames(30);
  EXPECT_EQ(joystickReads, 30) << "one read a frame with a pad open";
  unplugPad(pad);
  SDL_JoystickClose(stick);
}

// ---------------------------------------------------------------------------
// A pad drives the focused window only; a release always arrives.
// ---------------------------------------------------------------------------

// The game leaves SDL's rule: a controller's presses reach only the focused
// window (a player's pad in another program must not steer the battle
// behind it); SDL lets releases through unfocused, so nothing stays held.
// The dummy window never has focus: the tests set the hint to play at all.
TEST(GamepadFocus, AnUnfocusedWindowTakesNoPressButEveryRelease) {
  startPlayerTurn();
  EXPECT_EQ(SDL_GetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS), nullptr) << "the game sets no hint";
  ASSERT_EQ(SDL_GetKeyboardFocus(), nullptr);
  reachLaterEnemyTurn();
  VirtualPad pad = plugInPad();
  runFrames(1);
  setPadButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  setPadAxis(pad, STICK_Y, 30000);
  runFrames(2);
  EXPECT_FALSE(anyArrowHeld()) << "presses to an unfocused window are dropped";
  // Held while the pad counts (as with the focus), let go without it.
  allowBackgroundPadEvents(true);
  setPadButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
  setPadAxis(pad, STICK_Y, 0);
  runFrames(1);
  setPadButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  setPadAxis(pad, STICK_Y, 30000);
  takePadEvents();
  ASSERT_TRUE(arrowHeld(LEFT));
  ASSERT_TRUE(arrowHeld(DOWN));
  allowBackgroundPadEvents(false);
  setPadButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
  setPadAxis(pad, STICK_Y, 2000);
  takePadEvents();
  EXPECT_FALSE(anyArrowHeld()) << "the releases arrived";
  SDL_FPoint before = heartPos;
  runFrames(3);
  EXPECT_EQ(heartPos.x, before.x);
  EXPECT_EQ(heartPos.y, before.y);
}

// On a real X server the window has the focus, and a pad steers the game
// without the hint. Run by tests/window_pad_xvfb.sh under Xvfb only: the
// dummy driver's window never has the focus.
namespace {

// Frames, with a pause between them for the X server, until the condition
// holds (at most two seconds).
template <typename Condition>
bool framesUntil(Condition condition) {
  for (int i = 0; i < 400 && !condition(); i++) {
    runFrames(1);
    SDL_Delay(5);
  }
  return condition();
}

bool windowFocused() { return SDL_GetKeyboardFocus() == window; }

bool keyboardHoldsRight() { return SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_RIGHT] != 0; }

// The X server's Right key pressed or let go, as a keyboard would (XTEST).
void xKey(bool down) {
  ASSERT_EQ(std::system(down ? "xdotool keydown Right" : "xdotool keyup Right"), 0);
}

}  // namespace

TEST(GamepadFocusOnX11, AFocusedWindowTakesThePadWithoutTheHint) {
  startPlayerTurn();
  if (std::string(SDL_GetCurrentVideoDriver()) != "x11") GTEST_SKIP() << "needs an X server";
  ASSERT_TRUE(framesUntil(windowFocused));
  EXPECT_EQ(SDL_GetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS), nullptr);
  takeStartupEvents();
  VirtualPad pad = plugInPad();
  runFrames(1);
  setPadButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  runFrames(1);
  EXPECT_EQ(menuChoice, CHOICE_ACT);
  setPadButton(pad, SDL_CONTROLLER_BUTTON_A, true);
  takePadEvents();
  EXPECT_EQ(subState, SUB_SCREEN);
}

// ---------------------------------------------------------------------------
// A direction stays held while any device holds it.
// ---------------------------------------------------------------------------

namespace {

// Who holds Right: one of two pads, by its d-pad or its stick. (The
// keyboard with a pad: GamepadFocusOnX11 below, as the keyboard's state
// comes from a real keyboard.)
enum class Holder { FIRST_DPAD, SECOND_DPAD, SECOND_STICK };

void hold(Holder holder, bool down, const VirtualPad& first, const VirtualPad& second) {
  switch (holder) {
    case Holder::FIRST_DPAD: setPadButton(first, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, down); break;
    case Holder::SECOND_DPAD: setPadButton(second, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, down); break;
    case Holder::SECOND_STICK: setPadAxis(second, STICK_X, static_cast<Sint16>(down ? 30000 : 0)); break;
  }
}

// Two holders of Right, the first let go first.
struct SharedHold {
  const char* name;
  Holder first, second;
};

const SharedHold SHARED_HOLDS[] = {
    {"TwoDpads", Holder::FIRST_DPAD, Holder::SECOND_DPAD},
    {"DpadThenTheOtherPadsStick", Holder::FIRST_DPAD, Holder::SECOND_STICK},
    {"StickThenTheOtherPadsDpad", Holder::SECOND_STICK, Holder::FIRST_DPAD},
};

}  // namespace

class SharedDirection : public testing::TestWithParam<std::tuple<SharedHold, double>> {};

// Both hold Right; the first lets go and the heart goes on right; the second
// lets go and it stops. Before, the first release let go of the arrow.
TEST_P(SharedDirection, StaysHeldUntilTheLastDeviceLetsGo) {
  const SharedHold& c = std::get<0>(GetParam());
  allowBackgroundPadEvents();
  startPlayerTurn(std::get<1>(GetParam()));
  reachLaterEnemyTurn();
  VirtualPad first = plugInPad();
  VirtualPad second = plugInPad();
  runFrames(2);
  ASSERT_EQ(pads.size(), 2u);
  float speed = static_cast<float>(heartSpeed);
  hold(c.first, true, first, second);
  takePadEvents();
  hold(c.second, true, first, second);
  takePadEvents();
  ASSERT_TRUE(arrowHeld(RIGHT));
  heartPos = {340.0f, 360.0f};  // room to the box's right side for the frames below
  hold(c.first, false, first, second);
  takePadEvents();
  EXPECT_TRUE(arrowHeld(RIGHT)) << "the second still holds it";
  SDL_FPoint before = heartPos;
  runFrames(2);
  EXPECT_NEAR(heartPos.x, before.x + 2 * speed, 0.01) << "the heart goes on";
  hold(c.second, false, first, second);
  takePadEvents();
  EXPECT_FALSE(arrowHeld(RIGHT));
  before = heartPos;
  runFrames(2);
  EXPECT_EQ(heartPos.x, before.x) << "the heart stopped";
}

INSTANTIATE_TEST_SUITE_P(Gamepad, SharedDirection,
                         testing::Combine(testing::ValuesIn(SHARED_HOLDS), testing::ValuesIn(TRIED_RATES)),
                         caseAndRateName<SharedHold>);

// The keyboard and a pad hold Right together; whichever lets go first, the
// heart goes on right until the other lets go too. Before, the first release
// let go of the arrow.
TEST(GamepadFocusOnX11, ADirectionStaysHeldWhileTheKeyboardOrAPadHoldsIt) {
  startPlayerTurn();
  if (std::string(SDL_GetCurrentVideoDriver()) != "x11") GTEST_SKIP() << "needs an X server";
  ASSERT_TRUE(framesUntil(windowFocused));
  takeStartupEvents();
  reachLaterEnemyTurn();
  VirtualPad pad = plugInPad();
  runFrames(1);
  for (bool keyboardFirst : {true, false}) {
    SCOPED_TRACE(keyboardFirst ? "the keyboard lets go first" : "the pad lets go first");
    xKey(true);
    setPadButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    ASSERT_TRUE(framesUntil(keyboardHoldsRight));
    takePadEvents();
    ASSERT_TRUE(arrowHeld(RIGHT));
    if (keyboardFirst) {
      xKey(false);
      ASSERT_TRUE(framesUntil([] { return !keyboardHoldsRight(); }));
    } else {
      setPadButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    }
    takePadEvents();
    EXPECT_TRUE(arrowHeld(RIGHT)) << "the other still holds it";
    heartPos = {340.0f, 360.0f};  // room to the box's right side
    runFrames(1);
    EXPECT_GT(heartPos.x, 340.0f) << "the heart goes on";
    if (keyboardFirst) {
      setPadButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    } else {
      xKey(false);
      ASSERT_TRUE(framesUntil([] { return !keyboardHoldsRight(); }));
    }
    takePadEvents();
    EXPECT_FALSE(arrowHeld(RIGHT));
    SDL_FPoint before = heartPos;
    runFrames(2);
    EXPECT_EQ(heartPos.x, before.x) << "the heart stopped";
  }
}
