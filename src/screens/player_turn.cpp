// The player's turn inside the box: the running text, the command screens and
// the FIGHT attack bar with its slice or miss.
#include <cstdlib>

#include "game.h"

constexpr int LABEL_X = 185, LABEL_Y = 325;
constexpr SDL_Rect TARGET_BAR{149, 324, 498, 110};
constexpr int CURSOR_Y = 316;
constexpr int SLICE_X = 389, SLICE_Y = 108;
constexpr double CURSOR_PIXELS_PER_60_FRAMES = 5.0;  // 300 pixels a second
constexpr double MISS_LINE_X = 143.0;
constexpr double BLINK_FACTOR = 0.166667;  // about a sixth of a second

// The slice pictures by frames since the lock, as fractions of a second:
// picture k shows while E is above SLICE_BOUNDS[k] and at most SLICE_BOUNDS[k + 1].
// They are the sums 0.5 + k / 12 in doubles, which differ from k / 12 + 0.5
// in the last place for k = 4 and 5.
const double SLICE_BOUNDS[7] = {0.5,  0.5833333333333334, 0.6666666666666666, 0.75,
                                0.8333333333333333, 0.9166666666666667, 1.0};
const char* const SLICE_PICTURES[6] = {"spr_slice_o_0", "spr_slice_o_1", "spr_slice_o_2",
                                       "spr_slice_o_3", "spr_slice_o_4", "spr_slice_o_5"};
const SDL_Point ITEM_SLOT_CORNERS[ITEMS_PER_PAGE] = {
    {195, 337}, {430, 337}, {195, 370}, {430, 370}};

// The screens runPlayerTurnScreens chooses from.
static void drawCommandLabel(const std::string& key);
static void drawItemPage();
static void runAttackBar();

void runPlayerTurnScreens() {
  bool itemUsed = menuChoice == CHOICE_ITEM && subState == SUB_ACTION;
  if (subState == SUB_CHOOSING || itemUsed) drawDialogue();
  if (subState == SUB_SCREEN) {
    if (menuChoice == CHOICE_FIGHT) drawCommandLabel("attackText");
    if (menuChoice == CHOICE_ACT) drawCommandLabel("actText");
    if (menuChoice == CHOICE_ITEM) drawItemPage();
    if (menuChoice == CHOICE_MERCY) drawCommandLabel("mercyText");
  }
  if (menuChoice == CHOICE_FIGHT && subState == SUB_ACTION) runAttackBar();
}

static void drawCommandLabel(const std::string& key) { drawNatural(key, LABEL_X, LABEL_Y); }

static void drawItemPage() {
  drawNatural(itemPage == 1 ? "PAGE   1" : "PAGE   2", 464, 402);
  for (int slot = 1; slot <= ITEMS_PER_PAGE; slot++) {
    int index = itemIndex(itemPage, slot);
    if (index >= static_cast<int>(inventory.size())) continue;
    drawNatural(inventory[index], ITEM_SLOT_CORNERS[slot - 1].x, ITEM_SLOT_CORNERS[slot - 1].y);
  }
}

// Either way the attack ends, the enemy's turn comes with a new flavour text,
// and the heart starts it in the box on the next frame.
static void endAttack() {
  dialogueText = flavourTexts[std::rand() % static_cast<int>(flavourTexts.size())];
  subState = SUB_CHOOSING;
  phase = PHASE_ENEMY;
  turn += 1;
  attackLocked = false;
  dialogueStartFrame = frameCount;
  enemyTurnStartFrame = frameCount + 1;
}

// The stopped cursor blinks with the frame counter, about three times a second.
static const char* blinkingCursor() {
  double frames = targetFps * BLINK_FACTOR;
  int remainder = static_cast<int>(frameCount % periodFrames(frames));
  return remainder < frames * 0.5 ? "spr_targetchoice_0" : "spr_targetchoice_1";
}

static void drawSlicePicture(double sinceLock) {
  for (int k = 0; k < 6; k++) {
    if (sinceLock > targetFps * SLICE_BOUNDS[k] && sinceLock <= targetFps * SLICE_BOUNDS[k + 1]) {
      SDL_QueryTexture(textures["spr_slice_o_0"], nullptr, nullptr, &queryW, &queryH);
      drawStretched(SLICE_PICTURES[k], {SLICE_X, SLICE_Y, queryW, queryH});
    }
  }
}

// The cursor slides right to left over the target bar until Enter stops it;
// half a second later the slice plays, a second after the lock the attack
// ends. A cursor that runs off the left end misses.
static void runAttackBar() {
  if (!attackLocked) targetCursorX -= CURSOR_PIXELS_PER_60_FRAMES / targetFps * 60.0;
  if (targetCursorX < MISS_LINE_X) {
    endAttack();
    missShown = true;
    missFrame = frameCount;
  }
  drawScaled("spr_target_0", TARGET_BAR);

  double sinceLock = static_cast<double>(frameCount - attackLockFrame);
  const char* cursor = "spr_targetchoice_0";
  if (attackLocked) cursor = sinceLock < targetFps / 2.0 ? blinkingCursor() : nullptr;
  if (cursor != nullptr) {
    SDL_QueryTexture(textures["spr_targetchoice_0"], nullptr, nullptr, &queryW, &queryH);
    drawStretched(cursor, {truncToInt(targetCursorX), CURSOR_Y, queryW, queryH});
  }

  if (!attackLocked) return;
  // On the first frame of the second half second: E = 30 at 60, 38 at 75.
  if (sinceLock >= targetFps / 2.0 && sinceLock - 1.0 < targetFps / 2.0) playSound("slice");
  drawSlicePicture(sinceLock);
  if (sinceLock > targetFps) endAttack();
}
