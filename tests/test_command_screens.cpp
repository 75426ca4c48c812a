// What the box shows behind each command: the FIGHT and ACT target labels,
// the MERCY option, the two-page item grid with its page label, the running
// text that gives way to them and comes back from the start on cancel, and
// an item's description after its use. Checked on the pixels of real frames:
// the inside of the box must be exactly the pieces listed, nothing else.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

const SDL_Rect BOX{141, 316, 516, 128};  // the inside of the menu box
const SDL_Point SLOT_CORNERS[4] = {{195, 337}, {430, 337}, {195, 370}, {430, 370}};

std::vector<Uint32> boxOnScreen() { return regionOf(readScreen(), BOX); }

// The inside of the box as the game's renderer draws these layers onto black.
std::vector<Uint32> boxWith(const std::vector<Layer>& layers) { return composed(BOX, layers); }

// The heart where the last frame drew it (it lies over the box's contents).
Layer heart() {
  return {textures["RedHeart"], static_cast<int>(heartPos.x), static_cast<int>(heartPos.y)};
}

// The running text: the asterisk and this much of it, rendered by the test.
std::vector<Uint32> boxWithText(const std::string& text, bool withHeart) {
  std::vector<Layer> layers = {{textures["*Text"], 155, 325}};
  SDL_Texture* rendered = nullptr;
  if (!text.empty()) {
    rendered = renderBoxText(text);
    layers.push_back({rendered, 187, 325});
  }
  if (withHeart) layers.push_back(heart());
  std::vector<Uint32> pixels = boxWith(layers);
  SDL_DestroyTexture(rendered);
  return pixels;
}

// The item page as it must look: the page label and one label per filled slot.
std::vector<Uint32> pageShowing(const char* pageLabel, const std::vector<std::string>& slots) {
  std::vector<Layer> layers = {{textures[pageLabel], 464, 402}};
  for (size_t slot = 0; slot < slots.size(); slot++) {
    SDL_Texture* label = textures[slots[slot]];
    EXPECT_NE(label, nullptr) << slots[slot];
    layers.push_back({label, SLOT_CORNERS[slot].x, SLOT_CORNERS[slot].y});
  }
  layers.push_back(heart());
  return boxWith(layers);
}

}  // namespace

// ---------------------------------------------------------------------------
// The one-line labels of FIGHT, ACT and MERCY.
// ---------------------------------------------------------------------------

struct LabelCase {
  const char* name;
  std::vector<SDL_Keycode> keys;
  int choice;
  const char* label;
};

static std::ostream& operator<<(std::ostream& out, const LabelCase& c) { return out << c.name; }

class Label : public testing::TestWithParam<LabelCase> {};

TEST_P(Label, AloneInTheBoxAt185And325) {
  const LabelCase& c = GetParam();
  startPlayerTurn();
  runFrames(60);  // the running text is well under way
  ASSERT_NE(boxOnScreen(), boxWith({}));
  for (SDL_Keycode key : c.keys) pressKey(key);
  ASSERT_EQ(menuChoice, c.choice);
  ASSERT_EQ(subState, SUB_SCREEN);
  // From the frame that opened it: the label, and the heart before it.
  EXPECT_EQ(boxOnScreen(), boxWith({{textures[c.label], 185, 325}, heart()}));
  for (int frame = 0; frame < 40; frame++) {
    runFrames(1);
    ASSERT_EQ(boxOnScreen(), boxWith({{textures[c.label], 185, 325}, heart()})) << frame;
  }
  EXPECT_EQ(heartPos.x, 155.0f);
  EXPECT_EQ(heartPos.y, 330.0f);
}

INSTANTIATE_TEST_SUITE_P(Screens, Label,
                         testing::Values(LabelCase{"FightTarget", {ENTER}, 1, "attackText"},
                                         LabelCase{"ActTarget", {RIGHT, ENTER}, 2, "actText"},
                                         LabelCase{"MercyOption", {LEFT, ENTER}, 4, "mercyText"},
                                         // Enter on the ACT label changes nothing.
                                         LabelCase{"ActTargetAfterEnter", {RIGHT, ENTER, ENTER}, 2,
                                                   "actText"}),
                         caseName<LabelCase>);

// ---------------------------------------------------------------------------
// The item grid.
// ---------------------------------------------------------------------------

TEST(ItemGrid, EightItemsFillBothPages) {
  startPlayerTurn();
  pressKey(RIGHT);
  pressKey(RIGHT);
  pressKey(ENTER);
  runFrames(1);
  ASSERT_EQ(subState, SUB_SCREEN);
  ASSERT_EQ(inventory.size(), 8u);
  EXPECT_EQ(boxOnScreen(), pageShowing("PAGE   1", {"*Red Bayberry", "*Chicken Soup",
                                                 "*California Prune", "*Chocolate"}));
  pressKey(RIGHT);
  pressKey(RIGHT);  // across to the second page
  runFrames(1);
  ASSERT_EQ(itemPage, 2);
  EXPECT_EQ(boxOnScreen(), pageShowing("PAGE   2", {"*Bird Jam", "*Apple", "*Sausage", "*Milk"}));
  pressKey(LEFT);
  pressKey(LEFT);  // and back
  runFrames(1);
  ASSERT_EQ(itemPage, 1);
  EXPECT_EQ(boxOnScreen(), pageShowing("PAGE   1", {"*Red Bayberry", "*Chicken Soup",
                                                 "*California Prune", "*Chocolate"}));
}

TEST(ItemGrid, FiveItemsLeaveOneLabelOnPageTwo) {
  startPlayerTurn();
  inventory.resize(5);
  pressKey(RIGHT);
  pressKey(RIGHT);
  pressKey(ENTER);
  runFrames(1);
  EXPECT_EQ(boxOnScreen(), pageShowing("PAGE   1", {"*Red Bayberry", "*Chicken Soup",
                                                 "*California Prune", "*Chocolate"}));
  pressKey(RIGHT);
  pressKey(RIGHT);
  runFrames(1);
  ASSERT_EQ(itemPage, 2);
  ASSERT_EQ(itemSlot, 1);
  EXPECT_EQ(boxOnScreen(), pageShowing("PAGE   2", {"*Bird Jam"}));
}

TEST(ItemGrid, ThreeItemsLeaveTheLastSlotEmptyOnOnePage) {
  startPlayerTurn();
  inventory = {"*Sausage", "*Milk", "*Apple"};  // any three, in this order
  pressKey(RIGHT);
  pressKey(RIGHT);
  pressKey(ENTER);
  runFrames(1);
  EXPECT_EQ(boxOnScreen(), pageShowing("PAGE   1", {"*Sausage", "*Milk", "*Apple"}));
  for (SDL_Keycode key : {RIGHT, RIGHT, DOWN}) pressKey(key);
  runFrames(1);
  EXPECT_EQ(itemPage, 1);
  EXPECT_EQ(boxOnScreen(), pageShowing("PAGE   1", {"*Sausage", "*Milk", "*Apple"}));
}

// ---------------------------------------------------------------------------
// The running text gives way to a screen and comes back from its start.
// ---------------------------------------------------------------------------

struct CancelCase {
  const char* name;
  std::vector<SDL_Keycode> open;
  SDL_Keycode cancel;
};

static std::ostream& operator<<(std::ostream& out, const CancelCase& c) { return out << c.name; }

class Cancel : public testing::TestWithParam<CancelCase> {};

TEST_P(Cancel, RestartsTheRunningTextFromTheAsteriskAlone) {
  const CancelCase& c = GetParam();
  startPlayerTurn();
  runFrames(120);  // the opening text has been shown whole
  for (SDL_Keycode key : c.open) pressKey(key);
  ASSERT_EQ(subState, SUB_SCREEN);
  runFrames(30);
  int frame = pressKey(c.cancel);
  ASSERT_EQ(subState, SUB_CHOOSING);
  EXPECT_EQ(dialogueStartFrame, frame);
  // The cancelling frame: the asterisk alone, the heart still at the screen's entry.
  EXPECT_EQ(boxOnScreen(), boxWithText("", true));
  // Then the opening text again, one character once its three bytes are out.
  std::vector<std::string> expected = {"", "", "", "一", "一", "一", "一", "一把"};
  for (const std::string& text : expected) {
    runFrames(1);
    ASSERT_EQ(boxOnScreen(), boxWithText(text, false)) << "e " << frameCount - 1 - frame;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, Cancel,
    testing::Values(CancelCase{"FightWithX", {ENTER}, SDLK_x},
                    CancelCase{"ActWithEscape", {RIGHT, ENTER}, SDLK_ESCAPE},
                    CancelCase{"ItemGridWithX", {RIGHT, RIGHT, ENTER}, SDLK_x},
                    CancelCase{"MercyWithEscape", {LEFT, ENTER}, SDLK_ESCAPE}),
    caseName<CancelCase>);

// ---------------------------------------------------------------------------
// What MERCY answers, and an item's description after its use.
// ---------------------------------------------------------------------------

TEST(Answers, MercyTypesItsReplyFromTheStart) {
  startPlayerTurn();
  pressKey(LEFT);
  pressKey(ENTER);
  runFrames(10);
  int frame = pressKey(ENTER);
  EXPECT_EQ(subState, SUB_CHOOSING);
  EXPECT_EQ(dialogueStartFrame, frame);
  EXPECT_EQ(dialogueText, "但是好像并没有什么用......");
  runUntilFrame(frame + 8);
  runFrames(1);  // e = 8: six bytes, two characters
  EXPECT_EQ(boxOnScreen(), boxWithText("但是", false));
  runUntilFrame(frame + 60);
  EXPECT_EQ(boxOnScreen(), boxWithText("但是好像并没有什么用......", false));
}

TEST(Answers, ItemDescriptionIsTypedInTheBox) {
  startPlayerTurn();
  pressKey(RIGHT);
  pressKey(RIGHT);
  pressKey(ENTER);
  runFrames(2);
  int frame = pressKey(ENTER);  // the Red Bayberry
  ASSERT_EQ(subState, SUB_ACTION);
  EXPECT_EQ(dialogueStartFrame, frame);
  runUntilFrame(frame + 10);
  runFrames(1);  // e = 10: eight bytes, of which two whole characters
  EXPECT_EQ(heartPos.x, -100.0f);
  EXPECT_EQ(boxOnScreen(), boxWithText("在夏", false));
}
