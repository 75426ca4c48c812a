// The input step and the turn state machine: one event per frame, the
// command menu with its sounds, the command screens, the first-turn timer and
// closing the window. Driven by real events and real frames.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

// Compared with dialogueText byte for byte, so one changed dot or space in the game's reply fails
// the tests that use it.
const char* const MERCY_TEXT = "但是好像并没有什么用......";
const char* const OPENING_TEXT = "一把崭新的 Gewehr 43 爬上了你的脊背, 你觉得有点痒......";

// Runs exactly one frame, whether or not that frame takes an event. That suits tests that push
// events themselves and count frames; pressAndListen leaves the running of frames to pressKey. The
// sounds are halted first so that the answer is about the new frame.
std::vector<std::string> soundsOfNextFrame() {
  haltSounds();
  runFrames(1);
  return soundsOfLastFrame();
}

std::vector<std::string> pressAndListen(SDL_Keycode key) {
  pressKey(key);
  return soundsOfLastFrame();
}

// Everything a key of the menu can change.
struct Snapshot {
  // The defaulted comparison covers every field below, so a field added here is checked by all
  // tests that compare snapshots. heartPos and targetCursorX are left out on purpose of the
  // comparison: the heart and the bar's cursor move by themselves from frame to frame, and would
  // make two snapshots differ without any key.
  int phase, turn, menuChoice, subState, itemPage, itemSlot;
  int64_t dialogueStartFrame, enemyTurnStartFrame;
  bool attackLocked;
  int64_t attackLockFrame;
  std::string dialogueText;
  std::vector<std::string> inventory;
  double hp, heartSpeed;
  // Two maps are equal only if they hold the same keys, so a key stored as false differs from a
  // key that is absent. Reading heldKeys[key] inserts a missing key as false; doing that between
  // two snapshots would make them unequal.
  std::unordered_map<int, bool> heldKeys;
  bool quitRequested;
  bool operator==(const Snapshot&) const = default;
};

// Copies the game's globals, so later frames don't alter a snapshot already taken.
Snapshot snapshot() {
  // The values are matched to the fields by position alone. Two fields of the same type swapped
  // here, or in the struct, still compile and would put wrong names on the values, so keep both
  // orders the same.
  return {phase,        turn,       menuChoice,         subState,
          itemPage,     itemSlot,   dialogueStartFrame, enemyTurnStartFrame,
          attackLocked, attackLockFrame, dialogueText,  inventory,
          hp,           heartSpeed, heldKeys,           quitRequested};
}

// GoogleTest uses this to show both sides of a failed comparison. The inventory is shown by its
// size and heldKeys not at all, so a difference in an item's name or a held key can print two
// lines that look the same.
std::ostream& operator<<(std::ostream& out, const Snapshot& s) {
  return out << "phase " << s.phase << " turn " << s.turn << " choice " << s.menuChoice << " sub "
             << s.subState << " page " << s.itemPage << " slot " << s.itemSlot << " textStart "
             << s.dialogueStartFrame << " enemyStart " << s.enemyTurnStartFrame << " locked "
             << s.attackLocked << " lockFrame " << s.attackLockFrame << " items "
             << s.inventory.size() << " hp " << s.hp << " speed " << s.heartSpeed << " quit "
             << s.quitRequested << " text " << s.dialogueText;
}

}  // namespace

// ---------------------------------------------------------------------------
// The menu table: from a state reached with real keys, one key, its effect
// (everything else unchanged) and its sound or its silence.
// ---------------------------------------------------------------------------

struct MenuRow {
  // Also meant for the test's name, for which GoogleTest accepts letters, digits and underscores,
  // and which must be unique within the suite.
  const char* name;
  std::vector<SDL_Keycode> path;  // from the first frame of the player's turn
  SDL_Keycode key;
  // The values expected after the key, written out even where the key leaves them alone. Choices 1
  // to 4 are FIGHT, ACT, ITEM and MERCY; sub is 0 while choosing a button, 1 on a command's screen
  // and 2 in its action.
  int choice, sub;
  const char* sound;  // nullptr: silent
  // True if dialogueStartFrame must become the frame that took the key, which makes the typewriter
  // begin again.
  bool restartsText;
  bool mercyText;
  // True if the key must set attackLocked and also record its own frame in attackLockFrame; the
  // two are expected together.
  bool locks;
};

static std::ostream& operator<<(std::ostream& out, const MenuRow& row) { return out << row.name; }

class InputMenuTable : public testing::TestWithParam<MenuRow> {};

// Takes the state before the key, writes the row's effects into that copy and compares it with the
// state after. Whatever a row doesn't mention must therefore stay as it was, heldKeys included: a
// key in the player's turn may not be recorded as held.
TEST_P(InputMenuTable, KeyChangesExactlyItsRowAndPlaysItsSound) {
  const MenuRow& row = GetParam();
  startPlayerTurn();
  pressKeys(row.path);
  Snapshot expected = snapshot();
  // pressKey returns the number of the frame that took the key. For FightLabelXCancels, if x is
  // taken on frame 200, the expected state has choice 1, sub 0 and dialogueStartFrame 200.
  int frame = pressKey(row.key);
  // Read before another frame runs, because the answer is about the last frame only.
  std::vector<std::string> sounds = soundsOfLastFrame();
  expected.menuChoice = row.choice;
  expected.subState = row.sub;
  if (row.restartsText) expected.dialogueStartFrame = frame;
  if (row.mercyText) expected.dialogueText = MERCY_TEXT;
  if (row.locks) {
    expected.attackLocked = true;
    expected.attackLockFrame = frame;
  }
  EXPECT_EQ(snapshot(), expected);
  if (row.sound == nullptr) {
    EXPECT_TRUE(sounds.empty()) << "played " << testing::PrintToString(sounds);
  } else {
    // Compares the whole list, so the right sound played twice, or together with another one,
    // fails too.
    EXPECT_EQ(sounds, std::vector<std::string>{row.sound});
  }
}

const char* const MOVE = "menumove";
const char* const CONFIRM = "menuconfirm";

// The paths start on FIGHT, so MERCY is one LEFT away and ITEM two RIGHTs. Cancelling plays the
// confirm sound, the same as opening. The arrows and Enter inside the item grid have no row here,
// nor has Enter on an item's description, which ends the turn and so changes more than a row can
// express.
INSTANTIATE_TEST_SUITE_P(Input, InputMenuTable,
    testing::Values(
        MenuRow{"FightEnterOpensTheTargetLabel", {}, ENTER, 1, 1, CONFIRM, false, false, false},
        MenuRow{"FightLeftGoesToMercy", {}, LEFT, 4, 0, MOVE, false, false, false},
        MenuRow{"FightRightGoesToAct", {}, RIGHT, 2, 0, MOVE, false, false, false},
        MenuRow{"ActEnterOpensItsLabel", {RIGHT}, ENTER, 2, 1, CONFIRM, false, false, false},
        MenuRow{"ActLeftGoesToFight", {RIGHT}, LEFT, 1, 0, MOVE, false, false, false},
        MenuRow{"ActRightGoesToItem", {RIGHT}, RIGHT, 3, 0, MOVE, false, false, false},
        MenuRow{"ItemEnterOpensTheGrid", {RIGHT, RIGHT}, ENTER, 3, 1, CONFIRM, false, false, false},
        MenuRow{"ItemLeftGoesToAct", {RIGHT, RIGHT}, LEFT, 2, 0, MOVE, false, false, false},
        MenuRow{"ItemRightGoesToMercy", {RIGHT, RIGHT}, RIGHT, 4, 0, MOVE, false, false, false},
        MenuRow{"MercyEnterOpensItsLabel", {LEFT}, ENTER, 4, 1, CONFIRM, false, false, false},
        MenuRow{"MercyLeftGoesToItem", {LEFT}, LEFT, 3, 0, MOVE, false, false, false},
        MenuRow{"MercyRightGoesToFight", {LEFT}, RIGHT, 1, 0, MOVE, false, false, false},
        MenuRow{"FightLabelEnterStartsTheBar", {ENTER}, ENTER, 1, 2, CONFIRM, false, false, false},
        MenuRow{"FightLabelXCancels", {ENTER}, SDLK_x, 1, 0, CONFIRM, true, false, false},
        MenuRow{"FightLabelEscapeCancels", {ENTER}, SDLK_ESCAPE, 1, 0, CONFIRM, true, false, false},
        MenuRow{"FightBarEnterLocks", {ENTER, ENTER}, ENTER, 1, 2, nullptr, false, false, true},
        MenuRow{"FightBarLockedEnterDoesNothing", {ENTER, ENTER, ENTER}, ENTER, 1, 2, nullptr,
                false, false, false},
        MenuRow{"ActLabelEnterChangesNothing", {RIGHT, ENTER}, ENTER, 2, 1, CONFIRM, false, false,
                false},
        MenuRow{"ActLabelXCancels", {RIGHT, ENTER}, SDLK_x, 2, 0, CONFIRM, true, false, false},
        MenuRow{"ActLabelEscapeCancels", {RIGHT, ENTER}, SDLK_ESCAPE, 2, 0, CONFIRM, true, false,
                false},
        MenuRow{"ItemGridXCancels", {RIGHT, RIGHT, ENTER}, SDLK_x, 3, 0, CONFIRM, true, false,
                false},
        MenuRow{"ItemGridEscapeCancels", {RIGHT, RIGHT, ENTER}, SDLK_ESCAPE, 3, 0, CONFIRM, true,
                false, false},
        MenuRow{"MercyLabelEnterAnswers", {LEFT, ENTER}, ENTER, 4, 0, CONFIRM, true, true, false},
        MenuRow{"MercyLabelXCancels", {LEFT, ENTER}, SDLK_x, 4, 0, CONFIRM, true, false, false},
        MenuRow{"MercyLabelEscapeCancels", {LEFT, ENTER}, SDLK_ESCAPE, 4, 0, CONFIRM, true, false,
                false}),
    caseName<MenuRow>);

// ---------------------------------------------------------------------------
// Keys that have no row in their state: nothing changes, nothing plays.
// ---------------------------------------------------------------------------

struct QuietState {
  const char* name;
  std::vector<SDL_Keycode> path;
  // Pressed one after another in the same game, without a new start, so each key must leave the
  // state in which the next one is tried.
  std::vector<SDL_Keycode> keys;
};

static std::ostream& operator<<(std::ostream& out, const QuietState& state) {
  return out << state.name;
}

class InputQuietKeys : public testing::TestWithParam<QuietState> {};

TEST_P(InputQuietKeys, ChangeNothingAndPlayNothing) {
  const QuietState& state = GetParam();
  startPlayerTurn();
  pressKeys(state.path);
  runFrames(1);  // lets the HP step settle an item's effect
  for (SDL_Keycode key : state.keys) {
    // Taken anew for each key, so one key that does change something is reported once and not
    // again for all the keys after it.
    Snapshot before = snapshot();
    std::vector<std::string> sounds = pressAndListen(key);
    EXPECT_EQ(snapshot(), before) << "key " << key;
    EXPECT_TRUE(sounds.empty()) << "key " << key << " played " << testing::PrintToString(sounds);
  }
  // Key-ups are not looked at in the player's turn, whatever the key.
  for (SDL_Keycode key : std::vector<SDL_Keycode>{ENTER, LEFT, RIGHT, UP, DOWN, SDLK_x, SDLK_ESCAPE}) {
    Snapshot before = snapshot();
    pushKeyUp(key);
    // A key-up is pushed by hand here, so the frames must be run until it is taken; the sounds are
    // then those of the frame that took it.
    runUntilTaken();
    std::vector<std::string> sounds = soundsOfLastFrame();
    EXPECT_EQ(snapshot(), before) << "key-up " << key;
    EXPECT_TRUE(sounds.empty()) << "key-up " << key;
  }
}

// The keypad's Enter and SDLK_RETURN2 have key codes of their own in SDL and must not pass for
// ENTER.
const std::vector<SDL_Keycode> NOT_IN_ANY_ROW = {SDLK_KP_ENTER, SDLK_a, SDLK_z, SDLK_SPACE,
                                                 SDLK_BACKSPACE, SDLK_RETURN2};
// Takes the first list by value and appends to that copy, so NOT_IN_ANY_ROW can be shared by all
// the states.
static std::vector<SDL_Keycode> plus(std::vector<SDL_Keycode> keys,
                                     const std::vector<SDL_Keycode>& more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

// Each state lists the keys that do nothing there. The buttons leave out LEFT, RIGHT and ENTER,
// the labels ENTER and the two cancel keys, the bar and the description ENTER. The item grid has
// only the common list, because there the arrows move the cursor and x and Escape cancel.
INSTANTIATE_TEST_SUITE_P(Input, InputQuietKeys,
    testing::Values(
        QuietState{"Fight", {}, plus({UP, DOWN, SDLK_x, SDLK_ESCAPE}, NOT_IN_ANY_ROW)},
        QuietState{"Act", {RIGHT}, plus({UP, DOWN, SDLK_x, SDLK_ESCAPE}, NOT_IN_ANY_ROW)},
        QuietState{"Item", {RIGHT, RIGHT}, plus({UP, DOWN, SDLK_x, SDLK_ESCAPE}, NOT_IN_ANY_ROW)},
        QuietState{"Mercy", {LEFT}, plus({UP, DOWN, SDLK_x, SDLK_ESCAPE}, NOT_IN_ANY_ROW)},
        QuietState{"FightLabel", {ENTER}, plus({UP, DOWN, LEFT, RIGHT}, NOT_IN_ANY_ROW)},
        QuietState{"ActLabel", {RIGHT, ENTER}, plus({UP, DOWN, LEFT, RIGHT}, NOT_IN_ANY_ROW)},
        QuietState{"MercyLabel", {LEFT, ENTER}, plus({UP, DOWN, LEFT, RIGHT}, NOT_IN_ANY_ROW)},
        QuietState{"ItemGrid", {RIGHT, RIGHT, ENTER}, NOT_IN_ANY_ROW},
        QuietState{"FightBar",
                   {ENTER, ENTER},
                   plus({UP, DOWN, LEFT, RIGHT, SDLK_x, SDLK_ESCAPE}, NOT_IN_ANY_ROW)},
        QuietState{"ItemDescription",
                   {RIGHT, RIGHT, ENTER, ENTER},
                   plus({UP, DOWN, LEFT, RIGHT, SDLK_x, SDLK_ESCAPE}, NOT_IN_ANY_ROW)}),
    caseName<QuietState>);

// ---------------------------------------------------------------------------
// The command buttons and their screens.
// ---------------------------------------------------------------------------

TEST(InputMenu, RightAndLeftGoRoundTheFourButtons) {
  startPlayerTurn();
  // Starts on FIGHT, which is 1, so five presses give 2, 3, 4, then 1 by wrapping round, then 2.
  for (int expected : {2, 3, 4, 1, 2}) {
    EXPECT_EQ(pressAndListen(RIGHT), std::vector<std::string>{"menumove"});
    EXPECT_EQ(menuChoice, expected);
  }
  // Goes on from ACT, where the first loop ended, and crosses the wrap from 1 to 4 twice.
  for (int expected : {1, 4, 3, 2, 1, 4}) {
    EXPECT_EQ(pressAndListen(LEFT), std::vector<std::string>{"menumove"});
    EXPECT_EQ(menuChoice, expected);
  }
  EXPECT_EQ(subState, SUB_CHOOSING);
  EXPECT_EQ(phase, PHASE_PLAYER);
}

TEST(InputMenu, EnterOnItemWithNothingLeftIsSilentAndStays) {
  startPlayerTurn();
  pressKeys({RIGHT, RIGHT});
  // Emptied directly, since the test needs the ITEM button with no item left and not the way
  // there. The frame that follows lets the game meet the empty list before the snapshot, so the
  // comparison shows the effect of ENTER alone.
  inventory.clear();
  runFrames(1);
  Snapshot before = snapshot();
  EXPECT_TRUE(pressAndListen(ENTER).empty());
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(subState, SUB_CHOOSING);
}

// The typewriter's text lies at (187, 325) in the box; the heart and the
// "*" before it stay left of x 187.
static int whitePixelsInText() {
  // Counts pure opaque white only, so the softened edges of letters don't matter. The area ends at
  // x 649 and y 439, inside the wide box of x 141 to 656 and y 316 to 443, so the white border is
  // not counted.
  std::vector<Uint32> screen = readScreen();
  int count = 0;
  for (int y = 325; y < 440; y++) {
    for (int x = 187; x < 650; x++) {
      // The screen is one row of 800 pixels after another: (187, 325) is at 325 * 800 + 187 =
      // 260187.
      if (screen[static_cast<size_t>(y * 800 + x)] == 0xFFFFFFFF) count++;
    }
  }
  return count;
}

struct CancelCase {
  const char* name;
  // Keys that lead from the FIGHT button to an open command screen.
  std::vector<SDL_Keycode> open;
  SDL_Keycode cancel;
};

static void PrintTo(const CancelCase& c, std::ostream* out) { *out << c.name; }

class InputCancelRestartsText : public testing::TestWithParam<CancelCase> {};

TEST_P(InputCancelRestartsText, FromItsFirstByteOnTheCancelFrame) {
  const CancelCase& c = GetParam();
  startPlayerTurn();
  runUntilFrame(frameCount + 120);  // the opening text is shown in full
  // Shows that the count does find the text. Without it, the later check for zero white pixels
  // would also pass if the text lay somewhere else.
  ASSERT_GT(whitePixelsInText(), 0);
  pressKeys(c.open);
  ASSERT_EQ(subState, SUB_SCREEN);
  int cancelFrame = pressKey(c.cancel);
  EXPECT_EQ(subState, SUB_CHOOSING);
  // The restart is dated to the very frame that took the cancel key, so no time has passed for the
  // typewriter and nothing is revealed in that frame.
  EXPECT_EQ(dialogueStartFrame, cancelFrame);
  EXPECT_EQ(dialogueText, OPENING_TEXT);
  EXPECT_EQ(whitePixelsInText(), 0) << "no byte is revealed on the frame the text restarts";
  runFrames(10);
  EXPECT_GT(whitePixelsInText(), 0);
}

// One case for each command, taking x and Escape in turn; the menu table has both keys for all
// four, but doesn't look at the pixels.
INSTANTIATE_TEST_SUITE_P(Input, InputCancelRestartsText,
    testing::Values(CancelCase{"FightLabelX", {ENTER}, SDLK_x},
                    CancelCase{"ActLabelEscape", {RIGHT, ENTER}, SDLK_ESCAPE},
                    CancelCase{"ItemGridX", {RIGHT, RIGHT, ENTER}, SDLK_x},
                    CancelCase{"MercyLabelEscape", {LEFT, ENTER}, SDLK_ESCAPE}),
    caseName<CancelCase>);

TEST(InputMenu, MercyReplacesTheTextForTheRestOfTheTurn) {
  startPlayerTurn();
  pressKeys({LEFT, ENTER, ENTER});
  EXPECT_EQ(dialogueText, MERCY_TEXT);
  EXPECT_EQ(phase, PHASE_PLAYER);
  // The reply doesn't use up the turn: the number stays 1 and the phase stays the player's.
  EXPECT_EQ(turn, 1);
  // Later cancels restart the reply, not the opening text.
  for (std::vector<SDL_Keycode> open :
       {std::vector<SDL_Keycode>{ENTER}, std::vector<SDL_Keycode>{RIGHT, ENTER},
        std::vector<SDL_Keycode>{RIGHT, ENTER}}) {
    // The reply leaves the choice on MERCY. The first round opens MERCY again, the second goes
    // right from 4 to 1 and opens FIGHT, the third goes on to 2 and opens ACT, which is why the
    // test ends on CHOICE_ACT.
    pressKeys(open);
    int frame = pressKey(SDLK_x);
    EXPECT_EQ(dialogueText, MERCY_TEXT);
    EXPECT_EQ(dialogueStartFrame, frame);
  }
  EXPECT_EQ(menuChoice, CHOICE_ACT);
}

TEST(InputMenu, ItemGridCancelKeepsTheCursorForTheNextOpening) {
  startPlayerTurn();
  pressKeys({RIGHT, RIGHT, ENTER, LEFT, DOWN});  // page 2, slot 4
  ASSERT_EQ(itemPage, 2);
  ASSERT_EQ(itemSlot, 4);
  // Leaves the grid, goes to ACT and back to ITEM, then opens it again, so neither the cancel nor
  // a move between buttons may reset the cursor.
  pressKeys({SDLK_ESCAPE, LEFT, RIGHT, ENTER});
  EXPECT_EQ(subState, SUB_SCREEN);
  EXPECT_EQ(itemPage, 2);
  EXPECT_EQ(itemSlot, 4);
}

TEST(InputFight, EnterOnTheLabelStartsTheCursorAtTheRightEnd) {
  startPlayerTurn();
  pressKey(ENTER);
  ASSERT_EQ(subState, SUB_SCREEN);
  pressKey(ENTER);
  ASSERT_EQ(subState, SUB_ACTION);
  EXPECT_FALSE(attackLocked);
  double firstFrame = targetCursorX;  // the bar already moved it once in that frame
  runFrames(1);
  // The step is measured, not assumed, so the test holds for another speed as long as the cursor
  // moves evenly.
  double step = firstFrame - targetCursorX;
  EXPECT_GT(step, 0.0);
  // The cursor has moved once by the time it is first read, so adding one step gives back its
  // start: with a step of 5, it would be read at 660, then 655, and 660 + 5 = 665.
  EXPECT_DOUBLE_EQ(firstFrame + step, 665.0);
}

TEST(InputFight, EnterStopsTheCursorOnceAndSilently) {
  startPlayerTurn();
  pressKeys({ENTER, ENTER});
  // Lets the cursor travel a little, so that it is stopped on its way and not on its first frame.
  runFrames(3);
  int lockFrame = pressKey(ENTER);
  EXPECT_TRUE(soundsOfLastFrame().empty());
  EXPECT_TRUE(attackLocked);
  EXPECT_EQ(attackLockFrame, lockFrame);
  // Read after the frame that took ENTER, so the test asks only that the cursor stands still from
  // then on, not whether it still moved in that frame.
  double stopped = targetCursorX;
  runFrames(5);
  EXPECT_EQ(targetCursorX, stopped);
  EXPECT_TRUE(pressAndListen(ENTER).empty());
  EXPECT_EQ(attackLockFrame, lockFrame) << "a second Enter does not lock again";
  EXPECT_EQ(subState, SUB_ACTION);
}

TEST(InputItem, EnterOnTheDescriptionHandsTheTurnToTheEnemy) {
  startPlayerTurn();
  pressKeys({RIGHT, RIGHT, ENTER, ENTER});  // uses the first item
  ASSERT_EQ(subState, SUB_ACTION);
  // Kept from before the last ENTER, so that the checks below can tell the old text still running
  // from the same text started again.
  int64_t descriptionFrame = dialogueStartFrame;
  std::string description = dialogueText;
  runFrames(30);  // the description may still be typing: Enter leaves it anyway
  int frame = pressKey(ENTER);
  EXPECT_TRUE(soundsOfLastFrame().empty());
  EXPECT_EQ(phase, PHASE_ENEMY);
  EXPECT_EQ(turn, 2);
  // Only subState goes back to its start; menuChoice stays on ITEM through the enemy's turn.
  EXPECT_EQ(subState, SUB_CHOOSING);
  EXPECT_EQ(menuChoice, CHOICE_ITEM);
  EXPECT_EQ(dialogueStartFrame, descriptionFrame) << "the text is not restarted";
  EXPECT_EQ(dialogueText, description);
  EXPECT_EQ(enemyTurnStartFrame, frame);
  EXPECT_EQ(heartPos.x, 394.0f);
  EXPECT_EQ(heartPos.y, 366.0f);
  EXPECT_GT(redPixelsAt(394, 366), 0) << "the heart is drawn in the small box on that frame";
  // No later enemy turn ends: the menu does not come back.
  runFrames(3 * 60);
  // 180 frames have passed by now, more than the 121 the opening enemy turn takes at 60 frames per
  // second, so that turn's timer would have shown itself.
  EXPECT_EQ(phase, PHASE_ENEMY);
  EXPECT_EQ(turn, 2);
}

// ---------------------------------------------------------------------------
// One event per frame.
// ---------------------------------------------------------------------------

TEST(InputEvents, ABurstOfKeyDownsTakesOneFrameEach) {
  startPlayerTurn();
  pressKey(RIGHT);  // the frame before the burst took an event too
  const int burst = 10;
  for (int i = 0; i < burst; i++) pushKeyDown(RIGHT);
  int taken = 0;
  int64_t firstTaking = -1, lastTaking = -1;
  // Five frames more than there are keys: a key taken late is still counted, and the frames after
  // the burst must change nothing and play nothing.
  for (int frames = 0; frames < burst + 5; frames++) {
    // The length of the queue before and after tells whether the frame took an event, apart from
    // what the event did.
    int queued = queuedEvents();
    int choice = menuChoice;
    std::vector<std::string> sounds = soundsOfNextFrame();
    if (queuedEvents() == queued - 1) {
      taken++;
      // frameCount has already moved on when a frame is over, so the frame just run is frameCount
      // - 1.
      if (firstTaking < 0) firstTaking = frameCount - 1;
      lastTaking = frameCount - 1;
      // The next button to the right, with the wrap: 3 % 4 + 1 = 4 and 4 % 4 + 1 = 1.
      EXPECT_EQ(menuChoice, choice % 4 + 1);
      EXPECT_EQ(sounds, std::vector<std::string>{"menumove"});
    } else {
      EXPECT_EQ(queuedEvents(), queued) << "at most one event per frame";
      EXPECT_EQ(menuChoice, choice);
      EXPECT_TRUE(sounds.empty());
    }
  }
  EXPECT_EQ(taken, burst);
  // The loop ran 15 frames, so its first one was frameCount - 15.
  EXPECT_EQ(firstTaking, frameCount - burst - 5) << "the first key on the first frame after the push";
  EXPECT_EQ(lastTaking - firstTaking + 1, burst) << "one event on each of ten consecutive frames";
  // Eleven presses in all, one before the burst and ten in it: 11 % 4 + 1 = 4, which is MERCY.
  EXPECT_EQ(menuChoice, (1 + burst) % 4 + 1);
}

TEST(InputEvents, PressAndReleaseInOneFrameAreTakenOnTwoConsecutiveFrames) {
  startGame();
  // The window's own start-up events would each be an event ahead of the key, so they are taken
  // first.
  takeStartupEvents();
  runFrames(1);
  float x = heartPos.x;
  pushKeyDown(RIGHT);
  pushKeyUp(RIGHT);
  runFrames(1);
  ASSERT_EQ(queuedEvents(), 1);
  EXPECT_TRUE(heldKeys[RIGHT]);
  EXPECT_EQ(heartPos.x, x + 3.0f) << "the key-down alone: the heart stepped";
  runFrames(1);
  EXPECT_EQ(queuedEvents(), 0);
  // The flag is cleared before the heart is moved, just as the key-down set it before the move in
  // the frame before. A quick tap therefore moves the heart by exactly one step.
  EXPECT_FALSE(heldKeys[RIGHT]);
  EXPECT_EQ(heartPos.x, x + 3.0f) << "the key-up on the next frame: no step";
}

// Builds the event by hand in order to set repeat to 1, as SDL does for a key held down. The rest
// is zero from the braces, and SDL_PushEvent copies the event into the queue, so the local one may
// go out of scope.
static void pushRepeatedKeyDown(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.repeat = 1;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  e.key.windowID = SDL_GetWindowID(window);
  SDL_PushEvent(&e);
}

TEST(InputEvents, AnAutoRepeatedKeyDownActsLikeAFreshPress) {
  startPlayerTurn();
  // Holding Right steps through the buttons, one sound per repeat.
  for (int expected : {2, 3, 4, 1}) {
    pushRepeatedKeyDown(RIGHT);
    runUntilTaken();
    EXPECT_EQ(soundsOfLastFrame(), std::vector<std::string>{"menumove"});
    EXPECT_EQ(menuChoice, expected);
  }
  pushRepeatedKeyDown(ENTER);
  runUntilTaken();
  EXPECT_EQ(soundsOfLastFrame(), std::vector<std::string>{"menuconfirm"});
  EXPECT_EQ(subState, SUB_SCREEN);
}

TEST(InputEvents, AnAutoRepeatedArrowInTheEnemyTurnTurnsTheHeart) {
  startGame();
  takeStartupEvents();
  pressKey(LEFT);
  runFrames(2);
  pushRepeatedKeyDown(RIGHT);
  // Read after the push but before the frame, because pushing only queues the event; the heart
  // moves when a frame takes it.
  float x = heartPos.x;
  runFrames(1);
  EXPECT_EQ(queuedEvents(), 0);
  EXPECT_TRUE(heldKeys[RIGHT]);
  // LEFT was never released. The new arrow must clear it by itself, or the heart would not move
  // the full 3 pixels to the right.
  EXPECT_FALSE(heldKeys[LEFT]);
  EXPECT_EQ(heartPos.x, x + 3.0f);
}

class InputSteadyStream : public testing::TestWithParam<double> {};

// One Right pushed before each of 30 frames: every frame takes its key and
// nothing backs up.
TEST_P(InputSteadyStream, EveryFrameTakesItsKey) {
  // The parameter is the frame rate; the rule of one key for each frame must hold at every rate
  // tried.
  startPlayerTurn(GetParam());
  const int frames = 30;
  int taken = 0;
  for (int i = 0; i < frames; i++) {
    int choice = menuChoice;
    pushKeyDown(RIGHT);
    runFrames(1);
    // Counts the frames whose key had its effect, while the queue check below makes sure that none
    // is left waiting.
    if (menuChoice == choice % 4 + 1) taken++;
    EXPECT_EQ(queuedEvents(), 0) << "frame " << i;
  }
  EXPECT_EQ(taken, frames);
  // 30 presses from FIGHT are seven rounds and two buttons more: 30 % 4 + 1 = 3, which is ITEM.
  EXPECT_EQ(menuChoice, frames % 4 + 1);
}

INSTANTIATE_TEST_SUITE_P(Input, InputSteadyStream, testing::ValuesIn(TRIED_RATES), triedRateName);

TEST(InputEvents, AKeyPushedRightAfterAFrameThatTookOneIsTakenByTheNextFrame) {
  startPlayerTurn();
  pressKey(RIGHT);
  pushKeyDown(RIGHT);
  EXPECT_EQ(soundsOfNextFrame(), std::vector<std::string>{"menumove"});
  EXPECT_EQ(queuedEvents(), 0);
  EXPECT_EQ(menuChoice, CHOICE_ITEM);
  // event is the game's own global, which keeps the last event taken.
  EXPECT_EQ(event.type, static_cast<Uint32>(SDL_KEYDOWN));
  EXPECT_EQ(event.key.keysym.sym, RIGHT);
  // A frame with nothing to take leaves the last event taken where it was.
  runFrames(1);
  EXPECT_EQ(event.type, static_cast<Uint32>(SDL_KEYDOWN));
  EXPECT_EQ(event.key.keysym.sym, RIGHT);
  EXPECT_EQ(menuChoice, CHOICE_ITEM);
}

TEST(InputEvents, AKeyPushedInTheEnemyTurnStepsTheHeartOnTheNextFrame) {
  startGame();
  takeStartupEvents();
  for (int i = 0; i < 5; i++) {
    // UP and DOWN alternate without any key-up, so each press has to replace the arrow before it.
    // The heart swings between two heights 3 pixels apart and ends one step above its start.
    pushKeyDown(i % 2 == 0 ? UP : DOWN);
    float y = heartPos.y;
    runFrames(1);
    EXPECT_EQ(queuedEvents(), 0);
    EXPECT_EQ(heartPos.y, y + (i % 2 == 0 ? -3.0f : 3.0f)) << "key " << i;
  }
}

// ---------------------------------------------------------------------------
// Only quit, keys and the window's events enter the queue; a quit goes first.
// ---------------------------------------------------------------------------

// One of every kind the game never acts on, as a driver would queue them.
const std::vector<Uint32> UNUSED_TYPES = {
    SDL_MOUSEMOTION,     SDL_MOUSEBUTTONDOWN,      SDL_MOUSEBUTTONUP,       SDL_MOUSEWHEEL,
    SDL_TEXTINPUT,       SDL_TEXTEDITING,          SDL_TEXTEDITING_EXT,     SDL_KEYMAPCHANGED,
    SDL_FINGERDOWN,      SDL_FINGERMOTION,         SDL_FINGERUP,            SDL_MULTIGESTURE,
    SDL_JOYBALLMOTION,   SDL_JOYBATTERYUPDATED,    SDL_CONTROLLERDEVICEREMAPPED,
    SDL_CONTROLLERTOUCHPADDOWN, SDL_CONTROLLERSENSORUPDATE,
    SDL_AUDIODEVICEADDED, SDL_AUDIODEVICEREMOVED, SDL_DISPLAYEVENT,        SDL_CLIPBOARDUPDATE,
    SDL_DROPBEGIN,       SDL_DROPCOMPLETE,         SDL_SENSORUPDATE,        SDL_APP_LOWMEMORY,
    SDL_LOCALECHANGED,   SDL_RENDER_TARGETS_RESET, SDL_POLLSENTINEL};

// The raw joystick events SDL makes a controller's events from, and those:
// they enter the queue, and the game passes over all but the controller
// events that stand for a key.
const std::vector<Uint32> JOYSTICK_TYPES = {
    SDL_JOYAXISMOTION,        SDL_JOYHATMOTION,          SDL_JOYBUTTONDOWN,
    SDL_JOYBUTTONUP,          SDL_JOYDEVICEADDED,        SDL_JOYDEVICEREMOVED,
    SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERBUTTONDOWN,  SDL_CONTROLLERBUTTONUP,
    SDL_CONTROLLERDEVICEADDED, SDL_CONTROLLERDEVICEREMOVED};

TEST(InputUnusedEvents, AreIgnoredAndTextInputIsOff) {
  startGame();
  for (Uint32 type : UNUSED_TYPES) {
    // SDL_QUERY returns the current setting without changing it.
    EXPECT_EQ(SDL_EventState(type, SDL_QUERY), SDL_IGNORE) << "type 0x" << std::hex << type;
  }
  std::vector<Uint32> enabled = {SDL_QUIT, SDL_KEYDOWN, SDL_KEYUP, SDL_WINDOWEVENT};
  enabled.insert(enabled.end(), JOYSTICK_TYPES.begin(), JOYSTICK_TYPES.end());
  for (Uint32 type : enabled) {
    EXPECT_EQ(SDL_EventState(type, SDL_QUERY), SDL_ENABLE) << "type 0x" << std::hex << type;
  }
  EXPECT_FALSE(SDL_IsTextInputActive()) << "still off once the window is made";
  // Start-up leaves only the window's own events: the audio devices found
  // when SDL started are not queued.
  SDL_PumpEvents();
  // Makes sure there is something to compare: with an empty queue, the equality below would hold
  // as 0 == 0.
  EXPECT_GT(queuedEvents(), 0);
  // With a null buffer, SDL_PeepEvents only counts the events of the given range and leaves them
  // in the queue. If the window's events are as many as all events, there is no other kind among
  // them.
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT),
            queuedEvents());
}

// Mouse motion as SDL's own driver makes it: the moves never enter the queue.
TEST(InputUnusedEvents, MouseMovesOverTheWindowDoNotHoldUpAKey) {
  startPlayerTurn();
  // Fifty different points, so that every warp is a real move. The last one, (443, 345), is still
  // inside the window.
  for (int i = 0; i < 50; i++) SDL_WarpMouseInWindow(window, 100 + 7 * i, 100 + 5 * i);
  SDL_PumpEvents();
  EXPECT_EQ(queuedEvents(), 0) << "no move was queued";
  pushKeyDown(RIGHT);
  EXPECT_EQ(soundsOfNextFrame(), std::vector<std::string>{"menumove"});
  EXPECT_EQ(menuChoice, CHOICE_ACT);
}

static void pushEventOfType(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  SDL_PushEvent(&e);
}

class InputUnusedBurst : public testing::TestWithParam<double> {};

// A burst of mouse and text events queued ahead of a key (SDL_PushEvent
// queues a type even when it is ignored): the next frame takes the key, and
// the burst goes with it.
TEST_P(InputUnusedBurst, AKeyBehindItIsTakenByTheNextFrame) {
  startPlayerTurn(GetParam());
  for (int i = 0; i < 40; i++) {
    pushEventOfType(SDL_MOUSEMOTION);
    pushEventOfType(SDL_TEXTINPUT);
  }
  for (Uint32 type : UNUSED_TYPES) pushEventOfType(type);
  for (Uint32 type : JOYSTICK_TYPES) pushEventOfType(type);  // of no controller the game opened
  pushKeyDown(RIGHT);
  // Guards the test itself: the 80 mouse and text events must really be in the queue, or the frame
  // would have nothing to pass over.
  ASSERT_GT(queuedEvents(), 80);
  EXPECT_EQ(soundsOfNextFrame(), std::vector<std::string>{"menumove"});
  EXPECT_EQ(menuChoice, CHOICE_ACT);
  EXPECT_EQ(queuedEvents(), 0);
  // The events passed over must not be left in the global as the last one taken.
  EXPECT_EQ(event.type, static_cast<Uint32>(SDL_KEYDOWN));
  // In the enemy's turn the key steers the heart on the next frame as well.
  pressKeys({RIGHT, ENTER, ENTER, ENTER});  // ITEM, the first item, its text left
  ASSERT_EQ(phase, PHASE_ENEMY);
  runFrames(1);
  for (int i = 0; i < 40; i++) pushEventOfType(SDL_MOUSEMOTION);
  pushKeyDown(UP);
  float y = heartPos.y;
  runFrames(1);
  // Uses heartSpeed instead of a fixed 3, so the check holds whatever speed the heart has after
  // the item.
  EXPECT_EQ(heartPos.y, y - static_cast<float>(heartSpeed));
  EXPECT_EQ(queuedEvents(), 0);
}

INSTANTIATE_TEST_SUITE_P(Input, InputUnusedBurst, testing::ValuesIn(TRIED_RATES), triedRateName);

class InputQuitFirst : public testing::TestWithParam<double> {};

// The close button (or SIGTERM) behind 100 queued keys: the frame loop ends
// after its next pass, which took the quit and nothing else.
TEST_P(InputQuitFirst, AQuitBehindAHundredKeysEndsTheLoopOnTheNextFrame) {
  startPlayerTurn(GetParam());
  for (int i = 0; i < 100; i++) pushKeyDown(RIGHT);
  pushQuit();
  int64_t before = frameCount;
  // Returns once a quit has been requested. If the keys were taken in order, it would run a
  // hundred frames before reaching the quit.
  runFrameLoop();
  EXPECT_TRUE(quitRequested);
  EXPECT_EQ(frameCount, before + 1);
  EXPECT_EQ(event.type, static_cast<Uint32>(SDL_QUIT));
  EXPECT_EQ(menuChoice, CHOICE_FIGHT) << "no key was taken";
  // All the keys are still waiting, so the quit was picked out from behind them and the queue was
  // not emptied to reach it.
  EXPECT_EQ(queuedEvents(), 100);
}

INSTANTIATE_TEST_SUITE_P(Input, InputQuitFirst, testing::ValuesIn(TRIED_RATES), triedRateName);

// ---------------------------------------------------------------------------
// The opening enemy turn lasts two seconds.
// ---------------------------------------------------------------------------

struct TimerCase {
  double fps;
  // Two seconds of frames plus one, counting from frame 0. At 60 frames per second, frame 120 is
  // exactly at two seconds and still the enemy's, so 121 is the first of the player's turn; at
  // 45.5 it is 91 + 1 = 92.
  int firstPlayerFrame;
};

static void PrintTo(const TimerCase& c, std::ostream* out) {
  *out << c.fps << " frames per second";
}

// A test's name can't hold a decimal point, so the rate is multiplied by ten: 45.5 becomes Fps455
// and 60 becomes Fps600.
static std::string timerCaseName(const testing::TestParamInfo<TimerCase>& param) {
  return "Fps" + std::to_string(static_cast<int>(param.param.fps * 10));
}

class InputFirstTurnTimer : public testing::TestWithParam<TimerCase> {};

TEST_P(InputFirstTurnTimer, EndsInTheFrameAfterTwoSeconds) {
  const TimerCase& c = GetParam();
  startGame(c.fps);
  // Stops when frameCount has reached this number, with that frame not yet run. The checks that
  // follow thus see the last frame of the enemy's turn.
  runUntilFrame(c.firstPlayerFrame);
  EXPECT_EQ(phase, PHASE_ENEMY);
  EXPECT_EQ(dialogueStartFrame, 0);
  runFrames(1);  // frame firstPlayerFrame
  EXPECT_EQ(frameCount, c.firstPlayerFrame + 1);
  EXPECT_EQ(phase, PHASE_PLAYER);
  EXPECT_EQ(subState, SUB_CHOOSING);
  EXPECT_EQ(menuChoice, CHOICE_FIGHT);
  EXPECT_EQ(turn, 1);
  EXPECT_EQ(dialogueStartFrame, c.firstPlayerFrame);
  // The heart is still drawn in the small box on that frame ...
  EXPECT_EQ(heartPos.x, 394.0f);
  EXPECT_EQ(heartPos.y, 366.0f);
  EXPECT_GT(redPixelsAt(394, 366), 0);
  // The heart may not be drawn twice: nothing red yet where the FIGHT button will have it.
  EXPECT_EQ(redPixelsAt(147, 512), 0);
  // That frame already draws the wide box of the menu, with the heart on it.
  EXPECT_EQ(battleBox.x, 141);
  EXPECT_EQ(battleBox.y, 316);
  EXPECT_EQ(battleBox.w, 516);
  EXPECT_EQ(battleBox.h, 128);
  EXPECT_EQ(pixelAt(138, 380), 0xFFFFFFFFu) << "the wide box's left border";
  EXPECT_EQ(pixelAt(331, 380), 0xFF000000u) << "inside the wide box, where the small one had its border";
  // ... and on the FIGHT button from the next.
  runFrames(1);
  EXPECT_EQ(heartPos.x, 147.0f);
  EXPECT_EQ(heartPos.y, 512.0f);
  EXPECT_GT(redPixelsAt(147, 512), 0) << "the heart shows in the highlighted FIGHT button";
}

INSTANTIATE_TEST_SUITE_P(Input, InputFirstTurnTimer,
                         testing::Values(TimerCase{60.0, 121}, TimerCase{30.0, 61},
                                         TimerCase{120.0, 241}, TimerCase{45.5, 92}),
                         timerCaseName);

// The parameterised cases run under the name Input/InputFirstTurnTimer, so this plain test forms a
// suite of its own and gets no frame rate.
TEST(InputFirstTurnTimer, EnterInTheEnemyTurnOnlyHoldsAFlag) {
  startGame();
  takeStartupEvents();
  SDL_FPoint before = heartPos;
  pressKey(ENTER);
  EXPECT_TRUE(heldKeys[ENTER]);
  EXPECT_EQ(phase, PHASE_ENEMY);
  EXPECT_EQ(subState, SUB_CHOOSING);
  EXPECT_EQ(heartPos.x, before.x);
  EXPECT_EQ(heartPos.y, before.y);
  // Frames up to 120 have run here, the last of the opening turn at 60 frames per second.
  runUntilFrame(121);
  EXPECT_EQ(phase, PHASE_ENEMY) << "the turn still lasts its two seconds";
}

// ---------------------------------------------------------------------------
// Closing the window ends the program from any state.
// ---------------------------------------------------------------------------

struct QuitCase {
  const char* name;
  // Chooses where the path begins: at the first frame of the player's turn, or in the opening
  // enemy turn right after the start.
  bool playerTurn;
  std::vector<SDL_Keycode> path;
  // Asserted before the quit is pushed, so a path that no longer leads to its state fails there
  // and doesn't test the wrong one.
  int phase;
};

static void PrintTo(const QuitCase& c, std::ostream* out) { *out << c.name; }

class InputCloseWindow : public testing::TestWithParam<QuitCase> {};

TEST_P(InputCloseWindow, RequestsTheEndAfterThisFrame) {
  const QuitCase& c = GetParam();
  if (c.playerTurn) {
    startPlayerTurn();
  } else {
    startGame();
    takeStartupEvents();
  }
  pressKeys(c.path);
  runFrames(1);
  ASSERT_EQ(phase, c.phase);
  ASSERT_FALSE(quitRequested);
  // Only quitRequested may differ after the frame: the quit must not move the turn, the menu, the
  // text or the inventory.
  Snapshot expected = snapshot();
  expected.quitRequested = true;
  for (int i = 0; i < 100; i++) pushKeyDown(ENTER);  // a backlog the quit goes before
  pushQuit();
  runFrames(1);
  EXPECT_EQ(snapshot(), expected);
  // The count matters most for GameOver, where ENTER would end the program as well: with all 100
  // keys still queued, it was the quit that did it.
  EXPECT_EQ(queuedEvents(), 100);
}

INSTANTIATE_TEST_SUITE_P(Input, InputCloseWindow,
    testing::Values(QuitCase{"OpeningEnemyTurn", false, {}, PHASE_ENEMY},
                    QuitCase{"Buttons", true, {RIGHT}, PHASE_PLAYER},
                    QuitCase{"FightLabel", true, {ENTER}, PHASE_PLAYER},
                    QuitCase{"FightBar", true, {ENTER, ENTER}, PHASE_PLAYER},
                    QuitCase{"ActLabel", true, {RIGHT, ENTER}, PHASE_PLAYER},
                    QuitCase{"ItemGrid", true, {RIGHT, RIGHT, ENTER}, PHASE_PLAYER},
                    QuitCase{"ItemDescription", true, {RIGHT, RIGHT, ENTER, ENTER}, PHASE_PLAYER},
                    QuitCase{"MercyLabel", true, {LEFT, ENTER}, PHASE_PLAYER},
                    QuitCase{"LaterEnemyTurn", true, {RIGHT, RIGHT, ENTER, ENTER, ENTER},
                             PHASE_ENEMY},
                    QuitCase{"GameOver", true, {RIGHT, RIGHT, ENTER, RIGHT, ENTER}, PHASE_GAME_OVER}),
    caseName<QuitCase>);

TEST(InputGameOver, OnlyEnterEndsTheProgram) {
  startPlayerTurn();
  pressKeys({RIGHT, RIGHT, ENTER, RIGHT, ENTER});  // the poisoned soup
  // The phase is asserted one frame after the item was used, which gives the HP step time to act
  // on its effect.
  runFrames(1);
  ASSERT_EQ(phase, PHASE_GAME_OVER);
  for (SDL_Keycode key : std::vector<SDL_Keycode>{SDLK_x, SDLK_ESCAPE, LEFT, RIGHT, UP, DOWN, SDLK_KP_ENTER}) {
    pressKey(key);
    EXPECT_FALSE(quitRequested) << "key " << key;
  }
  // Only a press of ENTER counts. Letting go of it, as a player may do after choosing the item,
  // must not close the game over screen.
  pushKeyUp(ENTER);
  runUntilTaken();
  EXPECT_FALSE(quitRequested);
  pressKey(ENTER);
  EXPECT_TRUE(quitRequested);
  EXPECT_EQ(phase, PHASE_GAME_OVER);
}
