// The red heart: steered by the held arrows in the enemy's turn and kept in
// the box, put on the chosen entry in the player's turn, and back at its
// starting place at the start of every enemy turn. Checked in the state and
// in the pixels of the frames.
#include <gtest/gtest.h>

#include <algorithm>

#include "harness.h"

namespace {

// Matched by exact value, so a pixel of any other shade, such as a blended edge, does not count as
// heart.
const Uint32 HEART_RED = 0xFFFF0000;
// In the edge checks this rectangle spans x 334 to 477 and y 294 to 448, the far ends exclusive,
// so the heart's corner can go no further than 477 less its width and 448 less its height.
const SDL_Rect SMALL_BOX{334, 294, 143, 154};
const SDL_Rect WHOLE_SCREEN{0, 0, 800, 600};

// Push a key-up and run frames until it is taken; returns the taking frame.
int release(SDL_Keycode key) {
  pushKeyUp(key);
  return runUntilTaken();
}

// The first enemy turn with the start-up event (the window shown) taken.
void startEnemyTurn(double fps = 60.0) {
  // Leaves the heart unmoved at (394, 366), and the tests count their steps from there. A failed
  // ASSERT returns from this helper only; the calling test is marked failed but goes on.
  startGame(fps);
  takeStartupEvents();
  runFrames(1);
  ASSERT_EQ(phase, PHASE_ENEMY);
  ASSERT_EQ(heartPos.x, 394.0f);
  ASSERT_EQ(heartPos.y, 366.0f);
}

// The smallest rectangle holding every heart-red pixel of an area of the
// last frame; w = 0 when there is none.
SDL_Rect redBounds(SDL_Rect area) {
  // One snapshot serves the whole scan. The area has to lie within the 800 by 600 screen, because
  // the index y * 800 + x is not checked against the size.
  std::vector<Uint32> screen = readScreen();
  // The bounds start inside out, so the first red pixel sets all four. A right still at -1
  // afterwards means that none was found.
  int left = 800, top = 600, right = -1, bottom = -1;
  for (int y = area.y; y < area.y + area.h; y++) {
    for (int x = area.x; x < area.x + area.w; x++) {
      if (screen[static_cast<size_t>(y * 800 + x)] != HEART_RED) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {0, 0, 0, 0};
  // right and bottom are the last red pixels themselves, hence the + 1: red from column 396 to 409
  // is 14 wide.
  return {left, top, right - left + 1, bottom - top + 1};
}

// Where the heart's red lies relative to its corner, measured once in the box.
SDL_Rect heartShapeInBox() {
  // Needs a last frame with the heart drawn in the small box and no other pure red there. Tests
  // take the shape before moving the heart, then use it as the reference for later frames.
  SDL_Rect bounds = redBounds(SMALL_BOX);
  bounds.x -= static_cast<int>(heartPos.x);
  bounds.y -= static_cast<int>(heartPos.y);
  return bounds;
}

// Compares the red on the screen with the shape shifted to (x, y). With shape.x = 2 and x = 394
// the red has to begin at column 396. A heart that is missing or cut off fails on the width and
// height.
void expectHeartDrawnAt(SDL_Rect shape, int x, int y, SDL_Rect area = SMALL_BOX) {
  SDL_Rect bounds = redBounds(area);
  EXPECT_EQ(bounds.x, x + shape.x) << "heart drawn at x " << bounds.x - shape.x << ", not " << x;
  EXPECT_EQ(bounds.y, y + shape.y) << "heart drawn at y " << bounds.y - shape.y << ", not " << y;
  EXPECT_EQ(bounds.w, shape.w);
  EXPECT_EQ(bounds.h, shape.h);
}

}  // namespace

// ---------------------------------------------------------------------------
// The heart in the enemy's turn.
// ---------------------------------------------------------------------------

TEST(HeartFirstFrame, ClampsToTheEmptyBoxThenStartsInTheSmallBox) {
  startGame();
  ASSERT_EQ(frameCount, 0);
  EXPECT_EQ(heartPos.x, -100.0f);
  EXPECT_EQ(heartPos.y, -100.0f);
  EXPECT_EQ(battleBox.w, 0);
  // The heart's step of frame 0 sees the box of no frame yet: all zeros.
  advanceEnemyTurn();
  SDL_Point size = heartSize();
  ASSERT_GT(size.x, 0);
  // An empty box at 0 has its low edge at 0 and its high edge at 0 + 0 - width. Starting from
  // -100, a clamp up to the low edge and then down to the high one ends at -width, so the order of
  // the two clamps shows here.
  EXPECT_EQ(heartPos.x, static_cast<float>(-size.x));
  EXPECT_EQ(heartPos.y, static_cast<float>(-size.y));
  // The whole frame 0: the start of the turn puts it in the box.
  runFrames(1);
  EXPECT_EQ(heartPos.x, 394.0f);
  EXPECT_EQ(heartPos.y, 366.0f);
  EXPECT_EQ(battleBox.x, SMALL_BOX.x);
  EXPECT_EQ(battleBox.y, SMALL_BOX.y);
  EXPECT_EQ(battleBox.w, SMALL_BOX.w);
  EXPECT_EQ(battleBox.h, SMALL_BOX.h);
  SDL_Rect shape = heartShapeInBox();
  EXPECT_GT(shape.w, 0) << "the heart is drawn red in the box on frame 0";
  EXPECT_LE(shape.x + shape.w, size.x);
  EXPECT_LE(shape.y + shape.h, size.y);
  // Later frames of the turn leave it where it is.
  runFrames(30);
  EXPECT_EQ(heartPos.x, 394.0f);
  EXPECT_EQ(heartPos.y, 366.0f);
}

// The speed is in pixels a frame and the cases keep it at 180 pixels a second: 180 / 60 = 3, 180 /
// 120 = 1.5, 180 / 45 = 4.
struct SpeedCase {
  const char* name;
  double fps;
  double speed;
};
// GoogleTest finds this overload by the argument's type and prints the case's name in its messages
// instead of the raw bytes of the struct.
static void PrintTo(const SpeedCase& c, std::ostream* out) { *out << c.name; }

class HeartSpeed : public testing::TestWithParam<SpeedCase> {};

TEST_P(HeartSpeed, ComesFromTheFrameRateAndIsTheStepOfAHeldArrow) {
  const SpeedCase& c = GetParam();
  startEnemyTurn(c.fps);
  EXPECT_EQ(heartSpeed, c.speed);
  SDL_Rect shape = heartShapeInBox();
  pressKey(LEFT);
  // The frame that takes the key-down already moves the heart, so one step is done when pressKey
  // returns.
  float x = static_cast<float>(394.0 - c.speed);
  EXPECT_EQ(heartPos.x, x);
  for (int i = 0; i < 5; i++) {
    runFrames(1);
    // Steps in double and rounds to float each time, so that the exact comparison holds for a
    // position kept as float. Six steps in all cover at most 36 pixels, ending at 358, still clear
    // of the left edge at 334.
    x = static_cast<float>(static_cast<double>(x) - c.speed);
    EXPECT_EQ(heartPos.x, x);
    EXPECT_EQ(heartPos.y, 366.0f);
  }
  // The position is whole again by now even at 1.5 a frame: 394 - 6 * 1.5 = 385, so the cast drops
  // nothing.
  expectHeartDrawnAt(shape, static_cast<int>(x), 366);
}

INSTANTIATE_TEST_SUITE_P(Heart, HeartSpeed,
                         testing::Values(SpeedCase{"Fps60", 60.0, 3.0},
                                         SpeedCase{"Fps120", 120.0, 1.5},
                                         SpeedCase{"Fps30", 30.0, 6.0},
                                         SpeedCase{"Fps45", 45.0, 4.0}),
                         caseName<SpeedCase>);

TEST(HeartStep, HeldRightMovesThreePixelsAFrameUpToTheBoxEdge) {
  startEnemyTurn();
  SDL_Rect shape = heartShapeInBox();
  SDL_Point size = heartSize();
  // The furthest right the corner can go: 477 less the heart's width.
  const float edge = static_cast<float>(SMALL_BOX.x + SMALL_BOX.w - size.x);
  pressKey(RIGHT);
  // One step past 394, since the frame that took the key has moved the heart already.
  float expected = 397.0f;
  for (int frame = 0; frame < 40; frame++) {
    // frameCount is the number of the next frame, so the frame just checked is one less.
    EXPECT_EQ(heartPos.x, expected) << "frame " << frameCount - 1;
    EXPECT_EQ(heartPos.y, 366.0f);
    expectHeartDrawnAt(shape, static_cast<int>(expected), 366);
    runFrames(1);
    // The last step is cut short when the distance left is not a multiple of 3. Forty steps of 3
    // would reach 514, well past the box, so the loop also covers frames spent pushing against the
    // edge.
    expected = std::min(expected + 3.0f, edge);
  }
  EXPECT_EQ(heartPos.x, edge);
  // Searches the whole screen, because a search of the box alone could not see red that spills
  // over its edge.
  SDL_Rect bounds = redBounds(WHOLE_SCREEN);
  EXPECT_LE(bounds.x + bounds.w, SMALL_BOX.x + SMALL_BOX.w) << "the heart stays inside the box";
}

struct DiagonalCase {
  const char* name;
  SDL_Keycode vertical, horizontal;
  // Direction of the step on each axis, -1 or 1. Screen y grows downwards, so UP has dy = -1.
  float dx, dy;
  float cornerX, cornerY;  // 0: the low edge, 1: the high edge of the box
};

static void PrintTo(const DiagonalCase& c, std::ostream* out) { *out << c.name; }

class HeartDiagonal : public testing::TestWithParam<DiagonalCase> {};

TEST_P(HeartDiagonal, TwoArrowsOfDifferentAxesMoveOnBothAtOnce) {
  const DiagonalCase& c = GetParam();
  startEnemyTurn();
  SDL_Point size = heartSize();
  pressKey(c.vertical);
  EXPECT_EQ(heartPos.x, 394.0f);
  EXPECT_EQ(heartPos.y, 366.0f + 3.0f * c.dy);
  // Only the vertical arrow has acted so far. The position is read before the frame that takes the
  // second arrow, so the differences below are whole diagonal steps: 3 on each axis, not shortened
  // for the diagonal.
  pushKeyDown(c.horizontal);
  float x = heartPos.x, y = heartPos.y;
  runFrames(1);
  ASSERT_EQ(queuedEvents(), 0) << "taken by the next frame";
  EXPECT_EQ(heartPos.x, x + 3.0f * c.dx);
  EXPECT_EQ(heartPos.y, y + 3.0f * c.dy);
  runFrames(1);
  EXPECT_EQ(heartPos.x, x + 6.0f * c.dx);
  EXPECT_EQ(heartPos.y, y + 6.0f * c.dy);
  // 60 frames of 3 pixels are 180, more than either side of the box, so both axes reach their edge
  // from any starting point.
  runFrames(60);  // into the corner
  float lowX = static_cast<float>(SMALL_BOX.x), highX = static_cast<float>(SMALL_BOX.x + SMALL_BOX.w - size.x);
  float lowY = static_cast<float>(SMALL_BOX.y), highY = static_cast<float>(SMALL_BOX.y + SMALL_BOX.h - size.y);
  EXPECT_EQ(heartPos.x, c.cornerX > 0 ? highX : lowX);
  EXPECT_EQ(heartPos.y, c.cornerY > 0 ? highY : lowY);
}

INSTANTIATE_TEST_SUITE_P(Heart, HeartDiagonal,
                         testing::Values(DiagonalCase{"UpRight", UP, RIGHT, 1, -1, 1, 0},
                                         DiagonalCase{"UpLeft", UP, LEFT, -1, -1, 0, 0},
                                         DiagonalCase{"DownRight", DOWN, RIGHT, 1, 1, 1, 1},
                                         DiagonalCase{"DownLeft", DOWN, LEFT, -1, 1, 0, 1}),
                         caseName<DiagonalCase>);

TEST(HeartHeldKeys, TheNewerOfTwoOppositeArrowsWinsAndReleasingItStops) {
  startEnemyTurn();
  pressKey(LEFT);
  runFrames(2);
  // Three steps: the frame that took the key and the two after it.
  EXPECT_EQ(heartPos.x, 394.0f - 9.0f);
  pushKeyDown(RIGHT);  // Left is still held down on the keyboard
  float x = heartPos.x;
  runFrames(1);
  ASSERT_EQ(queuedEvents(), 0) << "taken by the next frame";
  EXPECT_EQ(heartPos.x, x + 3.0f) << "turns right on the frame Right is taken";
  // No key-up for Left was pushed; the key-down of Right alone cleared it. This is why the heart
  // stops below instead of turning back to the left.
  EXPECT_FALSE(heldKeys[LEFT]);
  runFrames(1);
  EXPECT_EQ(heartPos.x, x + 6.0f);
  release(RIGHT);
  // Read after the frame that took the key-up, so the check does not depend on whether that frame
  // still made a step.
  float stopped = heartPos.x;
  runFrames(10);
  EXPECT_EQ(heartPos.x, stopped) << "Left counts again only after a new key-down";
  pressKey(LEFT);
  EXPECT_EQ(heartPos.x, stopped - 3.0f);
}

struct OppositeCase {
  const char* name;
  SDL_Keycode held, pressed;
  float dx, dy;  // the step of the pressed arrow
};

static void PrintTo(const OppositeCase& c, std::ostream* out) { *out << c.name; }

class HeartOpposite : public testing::TestWithParam<OppositeCase> {};

// One frame has to both drop the old arrow and step the new way. For LeftThenRight the heart goes
// from 394 to 391 and back to 394; if both arrows counted it would not move by a full step.
TEST_P(HeartOpposite, PressingTheOppositeArrowReleasesTheHeldOne) {
  const OppositeCase& c = GetParam();
  startEnemyTurn();
  pressKey(c.held);
  pushKeyDown(c.pressed);
  float x = heartPos.x, y = heartPos.y;
  runFrames(1);
  ASSERT_EQ(queuedEvents(), 0) << "taken by the next frame";
  EXPECT_EQ(heartPos.x, x + 3.0f * c.dx);
  EXPECT_EQ(heartPos.y, y + 3.0f * c.dy);
  EXPECT_FALSE(heldKeys[c.held]);
  EXPECT_TRUE(heldKeys[c.pressed]);
}

INSTANTIATE_TEST_SUITE_P(Heart, HeartOpposite,
                         testing::Values(OppositeCase{"UpThenDown", UP, DOWN, 0, 1},
                                         OppositeCase{"DownThenUp", DOWN, UP, 0, -1},
                                         OppositeCase{"LeftThenRight", LEFT, RIGHT, 1, 0},
                                         OppositeCase{"RightThenLeft", RIGHT, LEFT, -1, 0}),
                         caseName<OppositeCase>);

TEST(HeartHeldKeys, OtherKeysNeitherMoveTheHeartNorReleaseAnArrow) {
  startEnemyTurn();
  for (SDL_Keycode key : std::vector<SDL_Keycode>{ENTER, SDLK_x, SDLK_ESCAPE, SDLK_a}) {
    float x = heartPos.x, y = heartPos.y;
    pressKey(key);
    // The key is recorded as held like an arrow, yet moves nothing. None of these keys is let go,
    // so the arrow pressed after the loop has to work while all four are still held.
    EXPECT_TRUE(heldKeys[key]);
    EXPECT_EQ(heartPos.x, x);
    EXPECT_EQ(heartPos.y, y);
  }
  pressKey(RIGHT);
  float x = heartPos.x;
  pressKey(SDLK_x);
  EXPECT_TRUE(heldKeys[RIGHT]);
  EXPECT_GT(heartPos.x, x);
  EXPECT_EQ(phase, PHASE_ENEMY);
}

TEST(HeartHeldKeys, AnArrowHeldIntoThePlayersTurnKeepsMovingTheHeartInTheNextEnemyTurn) {
  startGame();
  runUntilFrame(100);
  pressKey(RIGHT);  // held from the first enemy turn ...
  runUntilFrame(122);
  ASSERT_EQ(phase, PHASE_PLAYER);
  release(RIGHT);  // ... and let go in the player's turn, where key-ups are not read
  // The stale entry is what carries the movement into the next enemy turn.
  EXPECT_TRUE(heldKeys[RIGHT]);
  // The LEFT pressed here in the menu must not clear the held RIGHT as it would in the enemy's
  // turn, or the heart would not move right below.
  pressKeys({RIGHT, RIGHT, ENTER, LEFT, ENTER});  // the Apple: no change of speed
  ASSERT_EQ(subState, SUB_ACTION);
  runFrames(1);
  int start = pressKey(ENTER);
  ASSERT_EQ(phase, PHASE_ENEMY);
  EXPECT_EQ(enemyTurnStartFrame, start);
  // The frame that starts the turn only places the heart, though RIGHT counts as held; the first
  // step comes on the next frame.
  EXPECT_EQ(heartPos.x, 394.0f);
  EXPECT_EQ(heartPos.y, 366.0f);
  SDL_Rect shape = heartShapeInBox();
  // Six steps, from 397 to 412. Whole numbers this small are exact in float, so the loop's end and
  // the comparisons are reliable.
  for (float x = 397.0f; x <= 412.0f; x += 3.0f) {
    runFrames(1);
    EXPECT_EQ(heartPos.x, x) << "moves right by itself";
    expectHeartDrawnAt(shape, static_cast<int>(x), 366);
  }
  // This key-up falls in the enemy's turn, where it is read, and so finally clears the entry.
  release(RIGHT);
  float stopped = heartPos.x;
  runFrames(5);
  EXPECT_EQ(heartPos.x, stopped);
  EXPECT_FALSE(heldKeys[RIGHT]);
}

// ---------------------------------------------------------------------------
// The heart as the cursor of the player's turn.
// ---------------------------------------------------------------------------

struct PlaceCase {
  const char* name;
  std::vector<SDL_Keycode> path;
  int choice, sub;
  float x, y;
  bool visible;  // drawn on top of what the screen shows there
  // Used by the hidden cases only; the visible ones leave both at 0.
  int fromX, fromY;  // hidden: where the heart was drawn on the frame of the last key
};

static void PrintTo(const PlaceCase& c, std::ostream* out) { *out << c.name; }

class HeartPlaceOnMenu : public testing::TestWithParam<PlaceCase> {};

TEST_P(HeartPlaceOnMenu, StandsOnTheChosenEntryFromTheNextFrame) {
  const PlaceCase& c = GetParam();
  startPlayerTurn();
  pressKeys(c.path);
  ASSERT_EQ(menuChoice, c.choice);
  ASSERT_EQ(subState, c.sub);
  SDL_Point size = heartSize();
  // Taken before the next frame runs, while the heart is still drawn where it stood before the
  // last key took effect.
  std::vector<Uint32> before = readScreen();
  runFrames(1);
  EXPECT_EQ(heartPos.x, c.x);
  EXPECT_EQ(heartPos.y, c.y);
  if (c.visible) {
    // A quarter of the sprite's area is enough to tell the heart from stray red, as the sprite
    // need not be red all over.
    EXPECT_GT(redPixelsAt(static_cast<int>(c.x), static_cast<int>(c.y)), size.x * size.y / 4);
    return;
  }
  // Hidden: the red the heart left at its last place is gone.
  std::vector<Uint32> after = readScreen();
  int redBefore = 0, redAfter = 0;
  for (int y = c.fromY; y < c.fromY + size.y; y++) {
    for (int x = c.fromX; x < c.fromX + size.x; x++) {
      size_t i = static_cast<size_t>(y * 800 + x);
      // Only pixels that were heart-red before are followed, so red that the new screen draws
      // elsewhere in this area does not fail the test.
      if (before[i] != HEART_RED) continue;
      redBefore++;
      if (after[i] == HEART_RED) redAfter++;
    }
  }
  // Without this a wrong fromX or fromY would pass unnoticed: no red before means none left after.
  EXPECT_GT(redBefore, size.x * size.y / 4);
  EXPECT_EQ(redAfter, 0);
}

// The buttons stand 140 apart, so x is 147, 287, 427, 567. Items lie in two columns, 165 and 400,
// and two rows, 345 and 375. LEFT from FIGHT wraps round to MERCY, and RIGHT from slot 2 turns to
// the first slot of page 2.
INSTANTIATE_TEST_SUITE_P(Heart, HeartPlaceOnMenu,
    testing::Values(
        PlaceCase{"FightButton", {}, 1, 0, 147, 512, true, 0, 0},
        PlaceCase{"ActButton", {RIGHT}, 2, 0, 287, 512, true, 0, 0},
        PlaceCase{"ItemButton", {RIGHT, RIGHT}, 3, 0, 427, 512, true, 0, 0},
        PlaceCase{"MercyButton", {LEFT}, 4, 0, 567, 512, true, 0, 0},
        PlaceCase{"FightLabel", {ENTER}, 1, 1, 155, 330, true, 0, 0},
        PlaceCase{"ActLabel", {RIGHT, ENTER}, 2, 1, 155, 330, true, 0, 0},
        PlaceCase{"MercyLabel", {LEFT, ENTER}, 4, 1, 155, 330, true, 0, 0},
        PlaceCase{"ItemSlot1", {RIGHT, RIGHT, ENTER}, 3, 1, 165, 345, true, 0, 0},
        PlaceCase{"ItemSlot2", {RIGHT, RIGHT, ENTER, RIGHT}, 3, 1, 400, 345, true, 0, 0},
        PlaceCase{"ItemSlot3", {RIGHT, RIGHT, ENTER, DOWN}, 3, 1, 165, 375, true, 0, 0},
        PlaceCase{"ItemSlot4", {RIGHT, RIGHT, ENTER, RIGHT, DOWN}, 3, 1, 400, 375, true, 0, 0},
        PlaceCase{"ItemPage2Slot1", {RIGHT, RIGHT, ENTER, RIGHT, RIGHT}, 3, 1, 165, 345, true, 0, 0},
        PlaceCase{"ItemPage2Slot4", {RIGHT, RIGHT, ENTER, LEFT, DOWN}, 3, 1, 400, 375, true, 0, 0},
        PlaceCase{"FightBar", {ENTER, ENTER}, 1, 2, -100, -100, false, 155, 330},
        PlaceCase{"ItemDescription", {RIGHT, RIGHT, ENTER, ENTER}, 3, 2, -100, -100, false, 165, 345}),
    caseName<PlaceCase>);

TEST(HeartPlaceOnMenu, AfterUpFromSlotFourTheHeartMovesOnTheNextFrame) {
  startPlayerTurn();
  pressKeys({RIGHT, RIGHT, ENTER, RIGHT, DOWN});
  // The heart trails the choice by a frame, so one more frame lets it catch up with the last key
  // of the path.
  runFrames(1);
  ASSERT_EQ(itemSlot, 4);
  EXPECT_EQ(heartPos.x, 400.0f);
  EXPECT_EQ(heartPos.y, 375.0f);
  pressKey(UP);
  EXPECT_EQ(itemSlot, 2);
  EXPECT_EQ(heartPos.x, 400.0f);
  EXPECT_EQ(heartPos.y, 375.0f) << "placed before the key was read";
  EXPECT_GT(redPixelsAt(400, 375), 0);
  EXPECT_EQ(redPixelsAt(400, 345), 0);
  runFrames(1);
  EXPECT_EQ(heartPos.x, 400.0f);
  EXPECT_EQ(heartPos.y, 345.0f);
  EXPECT_GT(redPixelsAt(400, 345), 0);
  EXPECT_EQ(redPixelsAt(400, 375), 0);
}

// The pixels of one button's place on the last frame, less the heart's place.
static std::vector<Uint32> buttonPixels(int index) {
  const char* const chosen[4] = {"fightbt_1", "actbt_1", "itembt_1", "mercybt_1"};
  int w = 0, h = 0;
  // The chosen picture's size is used whether the button is drawn plain or chosen, so vectors
  // taken for the same index have equal length and compare pixel by pixel.
  SDL_QueryTexture(textures[chosen[index]], nullptr, nullptr, &w, &h);
  std::vector<Uint32> screen = readScreen();
  std::vector<Uint32> pixels;
  SDL_Point heart = heartSize();
  int left = 137 + 140 * index;
  for (int y = 500; y < 500 + h; y++) {
    for (int x = left; x < left + w; x++) {
      // The heart stands 10 right of and 12 below the button's corner: for index 1, 137 + 140 + 10
      // = 287 and 500 + 12 = 512. Blanking that place leaves only the button's own drawing to make
      // a difference.
      bool heartPlace = x >= left + 10 && x < left + 10 + heart.x && y >= 512 && y < 512 + heart.y;
      pixels.push_back(heartPlace ? 0 : screen[static_cast<size_t>(y * 800 + x)]);
    }
  }
  return pixels;
}

TEST(HeartPlaceOnMenu, TheButtonsChangeOnTheFrameOfTheKeyAndTheHeartFollowsOnTheNext) {
  startPlayerTurn();
  runFrames(1);
  std::vector<Uint32> fightChosen = buttonPixels(0), actPlain = buttonPixels(1);
  int frame = pressKey(RIGHT);
  EXPECT_EQ(frameCount, frame + 1);
  EXPECT_EQ(menuChoice, CHOICE_ACT);
  std::vector<Uint32> fightPlain = buttonPixels(0), actChosen = buttonPixels(1);
  EXPECT_NE(fightPlain, fightChosen) << "FIGHT is drawn plain on the frame of the key";
  EXPECT_NE(actChosen, actPlain) << "ACT is drawn chosen on the frame of the key";
  EXPECT_EQ(heartPos.x, 147.0f);
  EXPECT_EQ(redPixelsAt(287, 512), 0);
  runFrames(1);
  // The heart has moved into this button since the last snapshot; the two are equal because its
  // place is masked.
  EXPECT_EQ(buttonPixels(1), actChosen);
  EXPECT_EQ(buttonPixels(0), fightPlain);
  EXPECT_EQ(heartPos.x, 287.0f);
  EXPECT_EQ(heartPos.y, 512.0f);
  EXPECT_GT(redPixelsAt(287, 512), 0) << "the heart shows in ACT's place for it";
}

// ---------------------------------------------------------------------------
// Every enemy turn after the first starts with the heart at (394, 366).
// ---------------------------------------------------------------------------

struct LaterTurnCase {
  const char* name;
  std::vector<SDL_Keycode> path;
  // True stops the attack with ENTER after 20 frames; false sends no further key, and the path's
  // last key is followed only by waiting.
  bool lockTheCursor;
};

static void PrintTo(const LaterTurnCase& c, std::ostream* out) { *out << c.name; }

class HeartLaterEnemyTurn : public testing::TestWithParam<LaterTurnCase> {};

TEST_P(HeartLaterEnemyTurn, StartsWithTheHeartInTheSmallBox) {
  const LaterTurnCase& c = GetParam();
  startPlayerTurn();
  pressKeys(c.path);
  if (c.lockTheCursor) {
    runFrames(20);
    pressKey(ENTER);
  }
  // Run to the first frame drawn in the small box.
  int frames = 0;
  while (!(phase == PHASE_ENEMY && battleBox.x == SMALL_BOX.x) && frames++ < 300) runFrames(1);
  ASSERT_EQ(phase, PHASE_ENEMY);
  ASSERT_EQ(turn, 2);
  // The loop stops right after the first frame that fits, and that frame's number is one less than
  // frameCount.
  int64_t firstInBox = frameCount - 1;
  EXPECT_EQ(enemyTurnStartFrame, firstInBox);
  EXPECT_EQ(heartPos.x, 394.0f);
  EXPECT_EQ(heartPos.y, 366.0f);
  SDL_Rect shape = heartShapeInBox();
  SDL_Point size = heartSize();
  EXPECT_GT(shape.w, 0);
  EXPECT_LE(shape.x + shape.w, size.x);
  EXPECT_LE(shape.y + shape.h, size.y);
  // And it is steered in that box from there on.
  pressKey(DOWN);
  // At most 448 - 366 = 82 pixels lie below the heart's corner, under 28 frames at 3 a frame, so
  // the rest of the 60 press against the bottom edge.
  runFrames(60);
  EXPECT_EQ(heartPos.x, 394.0f);
  EXPECT_EQ(heartPos.y, static_cast<float>(SMALL_BOX.y + SMALL_BOX.h - size.y));
  EXPECT_EQ(turn, 2);
}

INSTANTIATE_TEST_SUITE_P(Heart, HeartLaterEnemyTurn,
                         testing::Values(LaterTurnCase{"AfterAnItem", {RIGHT, RIGHT, ENTER, ENTER, ENTER}, false},
                                         LaterTurnCase{"AfterAStoppedAttack", {ENTER, ENTER}, true},
                                         LaterTurnCase{"AfterAMissedAttack", {ENTER, ENTER}, false}),
                         caseName<LaterTurnCase>);
