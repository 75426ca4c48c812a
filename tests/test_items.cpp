// The eight items: their texts, their effects on HP and the heart's speed,
// the two-page grid with its cursor, and what using one does, driven through
// the ITEM command with real key events and real frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "harness.h"

namespace {

// An expected key and description pair. The key is the exact string that the tests look for in
// inventory, itemDescriptions and textures, leading asterisk included, so these pairs have to
// change together with the game's own texts.
struct ItemText {
  const char* key;
  const char* description;
};

// In the order the player carries them.
const ItemText CARRIED[8] = {
    {"*Red Bayberry", "在夏天吃一颗杨梅真是提神醒脑 ...... 你吃下了杨梅 你回复了 32.767 HP"},
    {"*Chicken Soup", "催逝员: 鸡汤来喽! 你喝了毒鸡汤 你恢复了 -9999 HP"},
    {"*California Prune", "来自美国加州的天然西梅 你吃下了加州西梅, 你恢复了 51.4 HP"},
    {"*Chocolate", "德福, 纵享丝滑 ~~~~~~~~~~ 你德福吃多了 你恢复了 1 HP 你的移动速度提升了"},
    {"*Bird Jam", "鹰酱: 为什么我总是被召唤出来的呀? 你吃下了鹰酱 你恢复了 ? HP"},
    {"*Apple", "An apple a day keeps the doctor away. 你吃下了苹果 你恢复了 9999 HP"},
    {"*Sausage", "你吃下了炭烧烤肠 你恢复了 +30% HP"},
    {"*Milk", "3.6g/100mL 蛋白质, 专属于你的珍贵 你恢复了 20 HP"},
};

// From the buttons with FIGHT chosen to the open grid.
void openItemGrid() {
  // Two steps to the right lead from FIGHT to ITEM, and ENTER opens the grid. The ASSERT checks
  // return only from this helper, so a calling test still runs on after a failure here.
  pressKeys({RIGHT, RIGHT, ENTER});
  ASSERT_EQ(menuChoice, CHOICE_ITEM);
  ASSERT_EQ(subState, SUB_SCREEN);
}

// Returns the first count keys in carrying order, which the tests use both as a smaller inventory
// and as an expected one. There is no bounds check: count must stay within 0 to 8, the size of
// CARRIED.
std::vector<std::string> carriedKeys(int count) {
  std::vector<std::string> keys;
  for (int i = 0; i < count; i++) keys.push_back(CARRIED[i].key);
  return keys;
}

}  // namespace

// ---------------------------------------------------------------------------
// What the player carries.
// ---------------------------------------------------------------------------

TEST(ItemsInventory, StartsWithTheEightItemsInOrderEachWithDescriptionAndLabel) {
  startGame();
  EXPECT_EQ(inventory, carriedKeys(8));
  // The size is checked before the loop because looking up a missing key with [] would add an
  // entry and change the count.
  EXPECT_EQ(itemDescriptions.size(), 8u);
  for (const ItemText& item : CARRIED) {
    EXPECT_EQ(itemDescriptions[item.key], item.description) << item.key;
    int w = 0, h = 0;
    // SDL_QueryTexture returns 0 only for a valid texture, so a label that was never rendered
    // fails here, before its size is compared.
    EXPECT_EQ(SDL_QueryTexture(textures[item.key], nullptr, nullptr, &w, &h), 0) << item.key;
    EXPECT_GT(w, 0) << item.key;
    EXPECT_EQ(h, TTF_FontHeight(fonts[FONT_NAME][24])) << item.key << ": one line at 24 points";
  }
}

TEST(ItemsInventory, FlavourTextsAndTheOpeningText) {
  const std::vector<std::string> expected = {
      "一把崭新的 Gewehr 43 爬上了你的脊背, 你觉得有点痒......",
      "不知为什么, 你觉得你一定能赢!",
      "你感受到了 你的决心 的跳动",
      "这场战斗很长, 不是么? 你发自内心地问自己",
      "这场战斗逐渐开始失去希望......",
  };
  startGame();
  // The order matters as well as the wording: the opening text is entry 0, and the text after an
  // attack is chosen by index.
  EXPECT_EQ(flavourTexts, expected);
  EXPECT_EQ(dialogueText, expected[0]);
}

// ---------------------------------------------------------------------------
// useItem: the exact amounts, and nothing else changes.
// ---------------------------------------------------------------------------

struct EffectCase {
  const char* name;
  const char* key;
  // Compared with EXPECT_EQ, without a tolerance, so hpAfter has to be the very double that the
  // addition yields. That is why some cases spell out values such as 28.599999999999998.
  double hpBefore, hpAfter;
  double speedAfter;  // from 3.0, the speed at 60 frames per second
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name; without it
// the parameter would appear as a dump of raw bytes.
static void PrintTo(const EffectCase& c, std::ostream* out) { *out << c.name; }

// Carries the parameter type only. The instantiated cases run as Items/ItemsUseItem, so the plain
// TESTs that share the name ItemsUseItem form a separate suite.
class ItemsUseItem : public testing::TestWithParam<EffectCase> {};

TEST_P(ItemsUseItem, AddsItsExactAmounts) {
  const EffectCase& c = GetParam();
  startGame();
  // The expected speeds count from this base: 3.2 after the Red Bayberry and 4.5 after the
  // Chocolate. If the base differs, the case stops here instead of reporting a misleading
  // mismatch.
  ASSERT_EQ(heartSpeed, 3.0);
  hp = c.hpBefore;
  std::vector<std::string> carried = inventory;
  std::string text = dialogueText;
  // Seeds, peeks at the first number, then seeds again so that useItem meets the same generator
  // state. If useItem drew even once, the rand() in the last check would return the second number
  // of the sequence.
  srand(7);
  int nextRandom = rand();
  srand(7);
  useItem(c.key);
  EXPECT_EQ(hp, c.hpAfter);
  EXPECT_EQ(heartSpeed, c.speedAfter);
  EXPECT_EQ(inventory, carried) << "useItem leaves the inventory alone";
  EXPECT_EQ(dialogueText, text);
  EXPECT_EQ(rand(), nextRandom) << "only the Bird Jam draws from the generator";
}

// The sausage adds 30% of 92, not of the current HP: 0.3 * 92 is 27.6, so 0 becomes 27.6, 1
// becomes 28.6 and 92 becomes 119.6. Nothing is capped here, which lets the apple reach 92 + 9999
// = 10091 and the soup 92 - 9999 = -9907. The Bird Jam is left out because its amount is drawn and
// has its own test. A key that matches no item must leave HP and speed as they were.
INSTANTIATE_TEST_SUITE_P(Items, ItemsUseItem,
    testing::Values(
        EffectCase{"RedBayberry", "*Red Bayberry", 92.0, 124.767, 3.2},
        EffectCase{"ChickenSoup", "*Chicken Soup", 92.0, -9907.0, 3.0},
        EffectCase{"CaliforniaPrune", "*California Prune", 92.0, 143.4, 3.0},
        EffectCase{"Chocolate", "*Chocolate", 92.0, 93.0, 4.5},
        EffectCase{"Apple", "*Apple", 92.0, 10091.0, 3.0},
        EffectCase{"SausageFromOne", "*Sausage", 1.0, 28.599999999999998, 3.0},
        EffectCase{"SausageFromFull", "*Sausage", 92.0, 119.6, 3.0},
        EffectCase{"SausageAmount", "*Sausage", 0.0, 27.599999999999998, 3.0},
        EffectCase{"Milk", "*Milk", 92.0, 112.0, 3.0},
        EffectCase{"BayberryFromOne", "*Red Bayberry", 1.0, 33.767, 3.2},
        // Keys must match byte for byte.
        EffectCase{"LowerCase", "*apple", 92.0, 92.0, 3.0},
        EffectCase{"NoAsterisk", "Apple", 92.0, 92.0, 3.0},
        EffectCase{"TrailingBlank", "*Milk ", 92.0, 92.0, 3.0},
        EffectCase{"Label", "*   牛奶", 92.0, 92.0, 3.0},
        EffectCase{"Empty", "", 92.0, 92.0, 3.0},
        EffectCase{"BirdJamCut", "*Bird Ja", 92.0, 92.0, 3.0}),
    caseName<EffectCase>);

TEST(ItemsUseItem, KeysDifferingOnlyAfterAnEmbeddedNulDoNotMatch) {
  startGame();
  // The explicit length 8 keeps the NUL and the x after it. Built from the literal alone, the
  // string would end at the NUL, equal the real apple key and add 9999 HP.
  useItem(std::string("*Apple\0x", 8));
  EXPECT_EQ(hp, 92.0);
}

TEST(ItemsUseItem, BirdJamDrawsTheGeneratorOnceForThirtyToFortyNine) {
  startGame();
  std::set<double> gains;
  for (unsigned seed = 1; seed <= 200; seed++) {
    // Two numbers are read ahead: the first predicts the amount, and the second must be what
    // rand() returns afterwards, which proves that exactly one was consumed.
    srand(seed);
    int first = rand();
    int second = rand();
    srand(seed);
    // HP goes back to 10 for each seed so that gains do not pile up. Whole numbers this small are
    // exact in a double, so the subtraction gives the exact gain.
    hp = 10.0;
    useItem("*Bird Jam");
    double gain = hp - 10.0;
    // A remainder of 0 gives 30 and a remainder of 19 gives 49, so twenty different amounts are
    // possible.
    EXPECT_EQ(gain, static_cast<double>(first % 20 + 30)) << "seed " << seed;
    EXPECT_GE(gain, 30.0);
    EXPECT_LE(gain, 49.0);
    EXPECT_EQ(rand(), second) << "drawn exactly once, seed " << seed;
    gains.insert(gain);
  }
  EXPECT_EQ(heartSpeed, 3.0);
  // A fixed amount would leave a single entry in the set.
  EXPECT_GT(gains.size(), 10u) << "the amount follows the generator";
}

// ---------------------------------------------------------------------------
// Using an item through the grid.
// ---------------------------------------------------------------------------

struct UseCase {
  const char* name;
  std::vector<SDL_Keycode> path;  // from page 1, slot 1 of the open grid
  // Zero-based position in CARRIED, which is also the position in the untouched inventory.
  int index;
  double hpBefore, hpAfter;  // hpAfter < 0 with the Bird Jam: drawn from the generator
  double speedAfter;
};

static void PrintTo(const UseCase& c, std::ostream* out) { *out << c.name; }

class ItemsUseThroughGrid : public testing::TestWithParam<UseCase> {};

TEST_P(ItemsUseThroughGrid, ShowsTheDescriptionAppliesTheEffectAndRemovesTheItem) {
  const UseCase& c = GetParam();
  startPlayerTurn();
  openItemGrid();
  pressKeys(c.path);
  // Turns the cursor into an inventory index, with pages and slots counted from 1: page 1, slot 1
  // gives 1 + 4 - 5 = 0, and page 2, slot 2 gives 2 + 8 - 5 = 5, the apple. A path that ends
  // elsewhere stops the case before the wrong item is used.
  ASSERT_EQ(itemSlot + itemPage * 4 - 5, c.index);
  hp = c.hpBefore;
  srand(11);
  double expectedHp = c.hpAfter;
  // Index 4 is the Bird Jam. Its amount is worked out from the same seed that is set again before
  // ENTER, so the check relies on the item making the first draw in that frame.
  if (c.index == 4) expectedHp = c.hpBefore + static_cast<double>(rand() % 20 + 30);
  srand(11);

  int frame = pressKey(ENTER);

  EXPECT_EQ(soundsOfLastFrame(), std::vector<std::string>{"menuconfirm"});
  EXPECT_EQ(dialogueText, CARRIED[c.index].description);
  EXPECT_EQ(hp, expectedHp);
  EXPECT_EQ(heartSpeed, c.speedAfter);
  EXPECT_EQ(subState, SUB_ACTION);
  EXPECT_EQ(phase, PHASE_PLAYER);
  // pressKey returns the number of the frame that handled the key, and the description must start
  // in that same frame.
  EXPECT_EQ(dialogueStartFrame, frame);
  std::vector<std::string> left = carriedKeys(8);
  left.erase(left.begin() + c.index);
  EXPECT_EQ(inventory, left);
  // The cursor goes back to the first item wherever it stood, so it cannot point past the end of
  // the shortened list.
  EXPECT_EQ(itemPage, 1);
  EXPECT_EQ(itemSlot, 1);
  // From the next frame the heart is out of sight while the description
  // shows (the soup ends the battle instead).
  runFrames(1);
  if (c.index != 1) {
    EXPECT_EQ(heartPos.x, -100.0f);
    EXPECT_EQ(heartPos.y, -100.0f);
  }
}

// The paths also lean on the cursor rules: LEFT from the first slot crosses to page 2, slot 2, the
// apple, and RIGHT twice passes slot 2 and lands on page 2, slot 1, the Bird Jam.
INSTANTIATE_TEST_SUITE_P(Items, ItemsUseThroughGrid,
    testing::Values(UseCase{"RedBayberry", {}, 0, 92.0, 124.767, 3.2},
                    UseCase{"ChickenSoup", {RIGHT}, 1, 92.0, -9907.0, 3.0},
                    UseCase{"CaliforniaPrune", {DOWN}, 2, 92.0, 143.4, 3.0},
                    UseCase{"Chocolate", {RIGHT, DOWN}, 3, 92.0, 93.0, 4.5},
                    UseCase{"BirdJam", {RIGHT, RIGHT}, 4, 92.0, -1.0, 3.0},
                    UseCase{"Apple", {LEFT}, 5, 92.0, 10091.0, 3.0},
                    UseCase{"SausageFromOne", {RIGHT, RIGHT, DOWN}, 6, 1.0, 28.599999999999998, 3.0},
                    UseCase{"Milk", {LEFT, DOWN}, 7, 50.0, 70.0, 3.0}),
    caseName<UseCase>);

TEST(ItemsUseThroughGrid, TheFirstOfEightLeavesSevenWithTheSecondUnderTheCursor) {
  startPlayerTurn();
  openItemGrid();
  pressKey(ENTER);
  EXPECT_EQ(inventory.size(), 7u);
  EXPECT_EQ(itemPage, 1);
  EXPECT_EQ(itemSlot, 1);
  // The index is 1 + 4 - 5 = 0, where the soup has moved up after the bayberry was erased.
  EXPECT_EQ(inventory[static_cast<size_t>(itemSlot + itemPage * 4 - 5)], "*Chicken Soup");
}

TEST(ItemsUseThroughGrid, TheOnlyItemOfPageTwoLeavesOnePage) {
  startPlayerTurn();
  // With five items page 2 holds just the Bird Jam. Using it empties that page, so a cursor left
  // on page 2 would stand on nothing.
  inventory = carriedKeys(5);
  openItemGrid();
  pressKey(RIGHT);
  pressKey(RIGHT);
  ASSERT_EQ(itemPage, 2);
  ASSERT_EQ(itemSlot, 1);
  pressKey(ENTER);
  EXPECT_EQ(dialogueText, CARRIED[4].description);
  EXPECT_EQ(inventory, carriedKeys(4));
  EXPECT_EQ(itemPage, 1);
  EXPECT_EQ(itemSlot, 1);
}

TEST(ItemsUseThroughGrid, AppleOverfillsForItsFrameAndIsClampedOnTheNext) {
  startPlayerTurn();
  openItemGrid();
  pressKey(LEFT);
  pressKey(ENTER);
  EXPECT_EQ(hp, 10091.0);
  // useItem does not cap HP; the cap to 92 is applied by the following frame, so both values can
  // be observed.
  runFrames(1);
  EXPECT_EQ(hp, 92.0);
  EXPECT_EQ(shownHp, 92.0);
  EXPECT_EQ(phase, PHASE_PLAYER);
}

TEST(ItemsUseThroughGrid, ChickenSoupEndsTheBattleAtTheStartOfTheNextFrame) {
  startPlayerTurn();
  openItemGrid();
  pressKey(RIGHT);
  pressKey(ENTER);
  EXPECT_EQ(hp, -9907.0);
  EXPECT_EQ(phase, PHASE_PLAYER) << "the frame of the use still shows the battle";
  runFrames(1);
  EXPECT_EQ(phase, PHASE_GAME_OVER);
  EXPECT_EQ(subState, SUB_ACTION);
  EXPECT_EQ(menuChoice, CHOICE_ITEM);
  // Checked before the key press, so that the quit request below can only come from that ENTER.
  EXPECT_FALSE(quitRequested);
  pressKey(ENTER);  // read by the game-over screen, not by the description
  EXPECT_TRUE(quitRequested);
  EXPECT_EQ(turn, 1);
}

TEST(ItemsUseThroughGrid, AttackEndGivesTheFlavourTextTheGeneratorPicks) {
  startPlayerTurn();
  unsigned seed = 1;
  // dialogueText already holds entry 0, so a pick of 0 would let the test pass even if the text
  // were never replaced.
  while (true) {  // a seed whose pick is not the opening text
    srand(seed);
    if (rand() % 5 != 0) break;
    seed++;
  }
  srand(seed);
  int pick = rand() % 5;
  srand(seed);
  pressKeys({ENTER, ENTER});  // the bar runs off its left end
  // The limit of 300 frames turns an attack that never ends into a failed ASSERT instead of an
  // endless loop.
  for (int frames = 0; phase == PHASE_PLAYER && frames < 300; frames++) runFrames(1);
  ASSERT_EQ(phase, PHASE_ENEMY);
  EXPECT_EQ(dialogueText, flavourTexts[static_cast<size_t>(pick)]);
  EXPECT_NE(dialogueText, flavourTexts[0]);
}

// ---------------------------------------------------------------------------
// The item cursor: one table for every inventory size it behaves
// differently at.
// ---------------------------------------------------------------------------

struct CursorCase {
  const char* name;
  int items;
  int page, slot;
  SDL_Keycode key;
  int pageAfter, slotAfter;
};

static void PrintTo(const CursorCase& c, std::ostream* out) { *out << c.name; }

class ItemsCursor : public testing::TestWithParam<CursorCase> {};

TEST_P(ItemsCursor, MovesByTheGridRulesSilently) {
  const CursorCase& c = GetParam();
  startPlayerTurn();
  inventory = carriedKeys(c.items);
  openItemGrid();
  // The position is written directly after the grid is open, so each case tests a single key press
  // and does not depend on other moves being right.
  itemPage = c.page;
  itemSlot = c.slot;
  pressKey(c.key);
  EXPECT_EQ(itemPage, c.pageAfter);
  EXPECT_EQ(itemSlot, c.slotAfter);
  EXPECT_TRUE(soundsOfLastFrame().empty());
  EXPECT_EQ(subState, SUB_SCREEN);
  EXPECT_EQ(inventory.size(), static_cast<size_t>(c.items));
}

// UP and DOWN move by two slots within the page and stay put if the target is missing. RIGHT from
// the right column goes to the left column of the same row on the other page, or to slot 1 if that
// place is empty: with five items, page 1, slot 4 leads to page 2, slot 1. LEFT from the left
// column mirrors this with slot 2 as the fallback, and stays if that is empty too. With a single
// page, sideways moves wrap within the top row.
INSTANTIATE_TEST_SUITE_P(Items, ItemsCursor,
    testing::Values(
        // Eight items: two full pages.
        CursorCase{"Eight_P1S1_Right", 8, 1, 1, RIGHT, 1, 2},
        CursorCase{"Eight_P1S2_RightToBirdJam", 8, 1, 2, RIGHT, 2, 1},
        CursorCase{"Eight_P1S4_Right", 8, 1, 4, RIGHT, 2, 3},
        CursorCase{"Eight_P2S2_Right", 8, 2, 2, RIGHT, 1, 1},
        CursorCase{"Eight_P2S4_Right", 8, 2, 4, RIGHT, 1, 3},
        CursorCase{"Eight_P2S3_LeftToChocolate", 8, 2, 3, LEFT, 1, 4},
        CursorCase{"Eight_P1S1_LeftToApple", 8, 1, 1, LEFT, 2, 2},
        CursorCase{"Eight_P2S1_Left", 8, 2, 1, LEFT, 1, 2},
        CursorCase{"Eight_P1S2_Left", 8, 1, 2, LEFT, 1, 1},
        CursorCase{"Eight_P2S4_Left", 8, 2, 4, LEFT, 2, 3},
        CursorCase{"Eight_P1S1_Down", 8, 1, 1, DOWN, 1, 3},
        CursorCase{"Eight_P2S2_Down", 8, 2, 2, DOWN, 2, 4},
        CursorCase{"Eight_P1S3_Down", 8, 1, 3, DOWN, 1, 3},
        CursorCase{"Eight_P1S4_Up", 8, 1, 4, UP, 1, 2},
        CursorCase{"Eight_P2S3_Up", 8, 2, 3, UP, 2, 1},
        CursorCase{"Eight_P1S1_Up", 8, 1, 1, UP, 1, 1},
        // Seven: page 2 holds three.
        CursorCase{"Seven_P1S4_Right", 7, 1, 4, RIGHT, 2, 3},
        CursorCase{"Seven_P1S2_Right", 7, 1, 2, RIGHT, 2, 1},
        CursorCase{"Seven_P1S3_LeftFindsSlot4Empty", 7, 1, 3, LEFT, 2, 2},
        CursorCase{"Seven_P1S1_Left", 7, 1, 1, LEFT, 2, 2},
        CursorCase{"Seven_P2S3_Right", 7, 2, 3, RIGHT, 2, 3},
        CursorCase{"Seven_P2S3_Left", 7, 2, 3, LEFT, 1, 4},
        CursorCase{"Seven_P2S2_Down", 7, 2, 2, DOWN, 2, 2},
        CursorCase{"Seven_P2S1_Down", 7, 2, 1, DOWN, 2, 3},
        CursorCase{"Seven_P2S2_Right", 7, 2, 2, RIGHT, 1, 1},
        // Five: page 2 holds one.
        CursorCase{"Five_P1S2_Right", 5, 1, 2, RIGHT, 2, 1},
        CursorCase{"Five_P1S4_RightFallsBackToSlot1", 5, 1, 4, RIGHT, 2, 1},
        CursorCase{"Five_P1S1_LeftStays", 5, 1, 1, LEFT, 1, 1},
        CursorCase{"Five_P1S3_LeftStays", 5, 1, 3, LEFT, 1, 3},
        CursorCase{"Five_P2S1_Left", 5, 2, 1, LEFT, 1, 2},
        CursorCase{"Five_P2S1_Right", 5, 2, 1, RIGHT, 2, 1},
        CursorCase{"Five_P2S1_Down", 5, 2, 1, DOWN, 2, 1},
        // Three: one page, slot 4 empty.
        CursorCase{"Three_P1S2_RightWraps", 3, 1, 2, RIGHT, 1, 1},
        CursorCase{"Three_P1S1_LeftWraps", 3, 1, 1, LEFT, 1, 2},
        CursorCase{"Three_P1S3_LeftStays", 3, 1, 3, LEFT, 1, 3},
        CursorCase{"Three_P1S3_Right", 3, 1, 3, RIGHT, 1, 3},
        CursorCase{"Three_P1S2_Down", 3, 1, 2, DOWN, 1, 2},
        CursorCase{"Three_P1S1_Down", 3, 1, 1, DOWN, 1, 3},
        CursorCase{"Three_P1S3_Up", 3, 1, 3, UP, 1, 1},
        // Two: one row.
        CursorCase{"Two_P1S2_RightWraps", 2, 1, 2, RIGHT, 1, 1},
        CursorCase{"Two_P1S1_LeftWraps", 2, 1, 1, LEFT, 1, 2},
        CursorCase{"Two_P1S1_Right", 2, 1, 1, RIGHT, 1, 2},
        CursorCase{"Two_P1S2_Left", 2, 1, 2, LEFT, 1, 1},
        CursorCase{"Two_P1S1_Down", 2, 1, 1, DOWN, 1, 1},
        // One: nowhere to go.
        CursorCase{"One_P1S1_LeftStays", 1, 1, 1, LEFT, 1, 1},
        CursorCase{"One_P1S1_Right", 1, 1, 1, RIGHT, 1, 1},
        CursorCase{"One_P1S1_Down", 1, 1, 1, DOWN, 1, 1},
        CursorCase{"One_P1S1_Up", 1, 1, 1, UP, 1, 1}),
    caseName<CursorCase>);

// Every cursor position of every inventory size, every arrow: the cursor
// always ends on an item, and from page 1, slot 1 every item can be reached.
TEST(ItemsCursor, AlwaysStandsOnAnItemAndReachesEveryItem) {
  startPlayerTurn();
  openItemGrid();
  const SDL_Keycode arrows[4] = {UP, DOWN, LEFT, RIGHT};
  for (int items = 1; items <= 8; items++) {
    inventory = carriedKeys(items);
    std::map<int, std::set<int>> moves;  // item index -> indices one arrow away
    for (int index = 0; index < items; index++) {
      for (SDL_Keycode key : arrows) {
        // The position is set again for every arrow because the previous press may have moved it.
        // Index 6 becomes page 2, slot 3, and the formula below turns that back into (2 - 1) * 4 +
        // 3 - 1 = 6.
        itemPage = index / 4 + 1;
        itemSlot = index % 4 + 1;
        pressKey(key);
        int after = (itemPage - 1) * 4 + itemSlot - 1;
        EXPECT_TRUE(itemPage == 1 || itemPage == 2) << items << " items";
        EXPECT_TRUE(itemSlot >= 1 && itemSlot <= 4) << items << " items";
        EXPECT_LT(after, items) << items << " items, from index " << index << ", key " << key;
        EXPECT_EQ(subState, SUB_SCREEN);
        moves[index].insert(after);
      }
    }
    // Starts at the first item and keeps adding the targets of known positions until a whole pass
    // adds nothing new.
    std::set<int> reached = {0};
    for (bool grew = true; grew;) {
      grew = false;
      // Iterates over a copy because the body inserts into reached; new entries are followed in
      // the next pass.
      for (int from : std::set<int>(reached)) {
        // The insert stands left of || on purpose: with grew first, short-circuiting would skip
        // every insert after the first success in a pass.
        for (int to : moves[from]) grew = reached.insert(to).second || grew;
      }
    }
    EXPECT_EQ(reached.size(), static_cast<size_t>(items)) << items << " items";
  }
}
