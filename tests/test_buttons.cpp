// The four command buttons along the bottom: all plain in the enemy's turn,
// the chosen one highlighted in the player's turn whatever its screen, none
// on the game-over screen; the heart shows only through a button's
// transparent part. Checked on the pixels of real frames.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

const char* const PLAIN[4] = {"fightbt_0", "actbt_0", "itembt_0", "mercybt_0"};
const char* const HIGHLIGHTED[4] = {"fightbt_1", "actbt_1", "itembt_1", "mercybt_1"};
const Uint32 HEART_RED = 0xFF0000;

SDL_Rect buttonRect(int index, const char* key) {
  SDL_Point size = textureSize(textures[key]);
  return {137 + (index - 1) * 140, 500, size.x, size.y};
}

SDL_Rect heartRect() {
  SDL_Point size = heartSize();
  return {static_cast<int>(heartPos.x), static_cast<int>(heartPos.y), size.x, size.y};
}

// What the button's place shows when the button under this key is drawn
// there over the black screen and the heart (which lies under the buttons).
std::vector<Uint32> buttonPicture(int index, const char* key) {
  SDL_Rect rect = buttonRect(index, key);
  return composed(rect, {{textures["RedHeart"], heartRect()}, {textures[key], rect}});
}

// Which form each button shows on the last frame: 0 plain, 1 highlighted,
// -1 neither.
std::vector<int> buttonForms() {
  std::vector<Uint32> screen = readScreen();
  std::vector<int> forms;
  for (int index = 1; index <= 4; index++) {
    std::vector<Uint32> plain = buttonPicture(index, PLAIN[index - 1]);
    std::vector<Uint32> lit = buttonPicture(index, HIGHLIGHTED[index - 1]);
    EXPECT_NE(plain, lit) << "the two forms of button " << index << " look alike";
    std::vector<Uint32> shown = regionOf(screen, buttonRect(index, PLAIN[index - 1]));
    forms.push_back(shown == plain ? 0 : shown == lit ? 1 : -1);
  }
  return forms;
}

}  // namespace

// ---------------------------------------------------------------------------
// The player's turn: the chosen button highlighted in every sub-state.
// ---------------------------------------------------------------------------

struct ChosenCase {
  const char* name;
  std::vector<SDL_Keycode> keys;  // from the first frame of the player's turn
  int choice, sub;
};

static std::ostream& operator<<(std::ostream& out, const ChosenCase& c) { return out << c.name; }

class Chosen : public testing::TestWithParam<ChosenCase> {};

TEST_P(Chosen, OnlyTheChosenButtonIsHighlighted) {
  const ChosenCase& c = GetParam();
  startPlayerTurn();
  for (SDL_Keycode key : c.keys) pressKey(key);
  ASSERT_EQ(menuChoice, c.choice);
  ASSERT_EQ(subState, c.sub);
  ASSERT_EQ(phase, PHASE_PLAYER);
  // The frame that took the key already shows the new choice.
  std::vector<int> expected(4, 0);
  expected[static_cast<size_t>(c.choice - 1)] = 1;
  EXPECT_EQ(buttonForms(), expected);
  // And so does a frame on which nothing happens.
  runFrames(1);
  EXPECT_EQ(buttonForms(), expected);
}


INSTANTIATE_TEST_SUITE_P(
    States, Chosen,
    testing::Values(ChosenCase{"FightChoosing", {}, 1, 0},
                    ChosenCase{"ActChoosing", {RIGHT}, 2, 0},
                    ChosenCase{"ItemChoosing", {RIGHT, RIGHT}, 3, 0},
                    ChosenCase{"MercyChoosing", {LEFT}, 4, 0},
                    ChosenCase{"BackToFightAroundTheRing", {LEFT, RIGHT}, 1, 0},
                    ChosenCase{"FightTargetLabel", {ENTER}, 1, 1},
                    ChosenCase{"FightAttackBar", {ENTER, ENTER}, 1, 2},
                    ChosenCase{"FightCursorStopped", {ENTER, ENTER, ENTER}, 1, 2},
                    ChosenCase{"ActLabel", {RIGHT, ENTER}, 2, 1},
                    ChosenCase{"ItemGrid", {RIGHT, RIGHT, ENTER}, 3, 1},
                    ChosenCase{"ItemGridSecondPage", {RIGHT, RIGHT, ENTER, RIGHT, RIGHT}, 3, 1},
                    ChosenCase{"ItemDescription", {RIGHT, RIGHT, ENTER, ENTER}, 3, 2},
                    ChosenCase{"MercyLabel", {LEFT, ENTER}, 4, 1},
                    ChosenCase{"MercyAnswered", {LEFT, ENTER, ENTER}, 4, 0}),
    caseName<ChosenCase>);

// ---------------------------------------------------------------------------
// The enemy's turn: all plain, whatever the choice holds.
// ---------------------------------------------------------------------------

TEST(Buttons, AllPlainInTheEnemyTurnWhateverTheChoice) {
  startGame();
  runUntilFrame(10);
  for (int choice = 1; choice <= 4; choice++) {
    menuChoice = choice;
    runFrames(1);
    ASSERT_EQ(phase, PHASE_ENEMY);
    EXPECT_EQ(buttonForms(), std::vector<int>(4, 0)) << "choice " << choice;
  }
}

// After an item the battle goes back to the enemy's turn with the choice left
// on ITEM: the buttons are plain again from that frame on.
TEST(Buttons, PlainAgainWhenTheTurnPassesToTheEnemy) {
  startPlayerTurn();
  for (SDL_Keycode key : {RIGHT, RIGHT, ENTER, ENTER}) pressKey(key);
  EXPECT_EQ(buttonForms(), (std::vector<int>{0, 0, 1, 0}));
  pressKey(ENTER);  // leave the description: the enemy's turn
  ASSERT_EQ(phase, PHASE_ENEMY);
  ASSERT_EQ(menuChoice, CHOICE_ITEM);
  EXPECT_EQ(buttonForms(), std::vector<int>(4, 0));
  runFrames(30);
  EXPECT_EQ(buttonForms(), std::vector<int>(4, 0));
}

// The game-over screen has no buttons at all.
TEST(Buttons, NoneOnTheGameOverScreen) {
  startPlayerTurn();
  runFrames(1);
  EXPECT_EQ(buttonForms(), (std::vector<int>{1, 0, 0, 0}));
  hp = 0;
  runFrames(1);
  ASSERT_EQ(phase, PHASE_GAME_OVER);
  std::vector<Uint32> screen = readScreen();
  for (int index = 1; index <= 4; index++) {
    for (const char* key : {PLAIN[index - 1], HIGHLIGHTED[index - 1]}) {
      SDL_Rect rect = buttonRect(index, key);
      std::vector<Uint32> shown = regionOf(screen, rect);
      EXPECT_EQ(shown, std::vector<Uint32>(shown.size(), 0u)) << key;
    }
  }
}

// On a highlighted button the heart (drawn before the buttons) shows where
// the button is transparent and nowhere else; the button's own pixels cover
// it.
TEST(Buttons, HeartShowsOnlyThroughTheTransparentPart) {
  startPlayerTurn();
  for (int choice = 1; choice <= 4; choice++) {
    if (choice > 1) pressKey(RIGHT);
    runFrames(1);  // the heart reaches the new button a frame after the key
    ASSERT_EQ(menuChoice, choice);
    SDL_Rect button = buttonRect(choice, HIGHLIGHTED[choice - 1]);
    SDL_Rect heart = heartRect();
    ASSERT_TRUE(SDL_HasIntersection(&button, &heart)) << "the heart is not on button " << choice;

    int bw = 0, bh = 0, hw = 0, hh = 0;
    std::vector<Uint32> buttonPixels = readTexture(textures[HIGHLIGHTED[choice - 1]], bw, bh);
    std::vector<Uint32> heartPixels = readTexture(textures["RedHeart"], hw, hh);
    std::vector<Uint32> screen = readScreen();
    int throughHole = 0, covered = 0;
    for (int y = heart.y; y < heart.y + heart.h; y++) {
      for (int x = heart.x; x < heart.x + heart.w; x++) {
        Uint32 heartPixel = heartPixels[static_cast<size_t>((y - heart.y) * hw + (x - heart.x))];
        if (heartPixel >> 24 != 0xFF || rgb(heartPixel) != HEART_RED) continue;
        if (x < button.x || y < button.y || x >= button.x + bw || y >= button.y + bh) continue;
        Uint32 buttonPixel = buttonPixels[static_cast<size_t>((y - button.y) * bw + (x - button.x))];
        Uint32 shown = rgb(screen[static_cast<size_t>(y * 800 + x)]);
        if (buttonPixel >> 24 == 0) {
          EXPECT_EQ(shown, HEART_RED) << "(" << x << "," << y << ") button " << choice;
          throughHole++;
        } else if (buttonPixel >> 24 == 0xFF) {
          EXPECT_EQ(shown, rgb(buttonPixel)) << "(" << x << "," << y << ") button " << choice;
          covered++;
        }
      }
    }
    EXPECT_GT(throughHole, 0) << "no heart pixel shows through button " << choice;
    // Outside the heart the button's place shows the button over black.
    EXPECT_EQ(regionOf(screen, button), buttonPicture(choice, HIGHLIGHTED[choice - 1]));
    RecordProperty("covered" + std::to_string(choice), covered);  // 0 where hole and heart agree
  }
}

// The buttons measure their art into sizes of their own: the shared scratch
// size is left as it was.
TEST(Buttons, LeaveTheSharedScratchSizeAlone) {
  startPlayerTurn();
  runFrames(1);
  for (int choice : {1, 3}) {
    menuChoice = choice;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    queryW = 12345;
    queryH = -678;
    drawCommandButtons();
    paintDrawList();
    EXPECT_EQ(queryW, 12345);
    EXPECT_EQ(queryH, -678);
  }
  // They did draw: the highlighted ITEM button and the plain FIGHT button.
  std::vector<Uint32> screen = readScreen();
  SDL_Rect item = buttonRect(3, HIGHLIGHTED[2]);
  SDL_Rect fight = buttonRect(1, PLAIN[0]);
  EXPECT_EQ(regionOf(screen, item), composed(item, {{textures[HIGHLIGHTED[2]], item}}));
  EXPECT_EQ(regionOf(screen, fight), composed(fight, {{textures[PLAIN[0]], fight}}));
}
