// The frame: the enemy's breathing bob, the "miss" label, the battle box of
// each phase, the FPS line and the order of the layers, all read back from
// what real frames drew.
#include <gtest/gtest.h>

#include <cmath>

#include "harness.h"

constexpr Uint32 WHITE = 0xFFFFFFFFu;
constexpr Uint32 BLACK = 0xFF000000u;

// Puts a plain texture of one colour under a key in place of the picture
// (the old one is released), so that what the frame draws there is known.
static void replaceWithSolid(const std::string& key, int w, int h, SDL_Color colour) {
  SDL_DestroyTexture(textures[key]);
  textures[key] = makeSolidTexture(w, h, colour);
}

// ---------------------------------------------------------------------------
// The bob
// ---------------------------------------------------------------------------

struct BobCase {
  const char* name;
  double fps;
  int cycle;   // frames of one bob cycle: the rate's whole frames
  int rising;  // the first frames of each cycle that raise the offset
  int still;   // then the frames that leave it (the middle of an odd cycle)
};

static std::ostream& operator<<(std::ostream& out, const BobCase& c) { return out << c.name; }

class EnemyBob : public ::testing::TestWithParam<BobCase> {};

// As many steps up as down in every cycle, so each cycle ends where it began.
TEST_P(EnemyBob, RisesThenFallsEachCycle) {
  const BobCase& c = GetParam();
  startGame(c.fps);
  double step = 6.0 / c.fps;
  ASSERT_EQ(c.cycle - c.rising - c.still, c.rising) << "the table's halves";
  for (int cycle = 0; cycle < 5; cycle++) {
    for (int m = 0; m < c.cycle; m++) {
      double before = enemyBob;
      runFrames(1);
      double expected = m < c.rising ? step : m < c.rising + c.still ? 0.0 : -step;
      ASSERT_NEAR(enemyBob - before, expected, 1e-12)
          << "frame " << frameCount - 1 << " at " << c.fps << " fps";
    }
    EXPECT_NEAR(enemyBob, 0.0, 1e-12) << "after cycle " << cycle;
  }
}

// The bob rule alone, a million frames: the offset stays in its range and
// the enemy keeps its height. (The steps are summed in doubles, which leaves
// the offset a few 1e-16 below 0 at the end of a cycle, at 60 as at any rate.)
TEST_P(EnemyBob, StaysInItsRangeOverAMillionFrames) {
  const BobCase& c = GetParam();
  targetFps = c.fps;
  double lowest = 0.0, highest = 0.0;
  int shortest = 150, tallest = 0;
  for (int64_t frame = 0; frame < 1000000; frame++) {
    frameCount = frame;
    moveEnemyBob();
    lowest = std::min(lowest, enemyBob);
    highest = std::max(highest, enemyBob);
    int height = truncToInt(150.0 - enemyBob);
    shortest = std::min(shortest, height);
    tallest = std::max(tallest, height);
  }
  EXPECT_GE(lowest, -1e-12);
  EXPECT_LE(highest, 3.1);
  EXPECT_GE(highest, 2.5) << "the enemy still breathes";
  EXPECT_GE(shortest, 146);
  EXPECT_LE(tallest, 150);
}

INSTANTIATE_TEST_SUITE_P(Table, EnemyBob,
                         ::testing::Values(BobCase{"Sixty", 60.0, 60, 30, 0},  // 0.1 up, 0.1 down
                                           BobCase{"Thirty", 30.0, 30, 15, 0},
                                           BobCase{"NTSC", 59.94, 59, 29, 1},
                                           BobCase{"SeventyFive", 75.0, 75, 37, 1},
                                           BobCase{"OneFortyFour", 144.0, 144, 72, 0},
                                           BobCase{"ThirtyAndAHalf", 30.5, 30, 15, 0},
                                           BobCase{"TwelveAndAHalf", 12.5, 12, 6, 0},
                                           BobCase{"Six", 6.0, 6, 3, 0}),
                         caseName<BobCase>);

// At an even whole rate the cycle has no middle frame: every frame of two
// cycles is, to the last bit, the rise-then-fall of 6 / rate pixels a frame
// (0.1 at 60) for the first half of the second and the fall for the second.
TEST(EnemyBob, AtEvenWholeRatesEveryFrameIsTheRiseThenTheFall) {
  for (double fps : {60.0, 30.0, 144.0, 6.0, 2.0, 1000.0}) {
    targetFps = fps;
    enemyBob = 0.0;
    double expected = 0.0;
    for (int64_t frame = 0; frame < 2 * static_cast<int64_t>(fps); frame++) {
      frameCount = frame;
      moveEnemyBob();
      double m = static_cast<double>(frame % static_cast<int64_t>(fps));
      expected += fps > 2.0 * m ? 6.0 / fps : -6.0 / fps;
      ASSERT_EQ(enemyBob, expected) << "frame " << frame << " at " << fps;
    }
  }
}

TEST(EnemyBob, AtSixtyTheTopRisesThreePixelsAndReturnsEverySecond) {
  startGame(60.0);
  runFrames(30);
  EXPECT_NEAR(enemyBob, 3.0, 1e-9);
  runFrames(30);
  EXPECT_NEAR(enemyBob, 0.0, 1e-9);
  runFrames(600);
  EXPECT_NEAR(enemyBob, 0.0, 1e-9);
}

// The enemy is stretched between a top edge that moves with the bob and a
// bottom edge that stays within a pixel of y 220.
TEST(Enemy, DrawnStretchedToTheBobbedRectangle) {
  startGame();
  const SDL_Color magenta{255, 0, 255, 255};
  replaceWithSolid("GermanyR1", 5, 5, magenta);
  for (int frame : {0, 5, 10, 29, 30, 45, 59, 60, 75, 140}) {
    runUntilFrame(frame);
    runFrames(1);
    int top = static_cast<int>(70.0 + enemyBob);
    int height = static_cast<int>(150.0 - enemyBob);
    ASSERT_GE(top, 70);
    ASSERT_LE(top, 73);
    EXPECT_NEAR(top + height, 220, 1);
    std::vector<Uint32> screen = readScreen();
    auto at = [&](int x, int y) { return screen[static_cast<size_t>(y * 800 + x)]; };
    for (int y = 60; y < 230; y++) {
      for (int x = 315; x < 485; x++) {
        bool inside = x >= 325 && x < 475 && y >= top && y < top + height;
        if (inside) {
          ASSERT_EQ(at(x, y), argb(magenta)) << "frame " << frame << " at " << x << "," << y;
        } else {
          ASSERT_NE(at(x, y), argb(magenta)) << "frame " << frame << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(Enemy, NotDrawnOnceTheGameIsOverButTheBobGoesOn) {
  startGame();
  const SDL_Color magenta{255, 0, 255, 255};
  replaceWithSolid("GermanyR1", 5, 5, magenta);
  runFrames(10);
  EXPECT_EQ(pixelAt(400, 150), argb(magenta));
  hp = 0.0;
  runFrames(1);
  ASSERT_EQ(phase, PHASE_GAME_OVER);
  double bob = enemyBob;
  runFrames(1);
  EXPECT_NE(enemyBob, bob);
  std::vector<Uint32> screen = readScreen();
  for (int y = 70; y < 220; y++) {
    for (int x = 325; x < 475; x++) {
      ASSERT_NE(screen[static_cast<size_t>(y * 800 + x)], argb(magenta)) << x << "," << y;
    }
  }
}

// ---------------------------------------------------------------------------
// The "miss" label
// ---------------------------------------------------------------------------

struct MissCase {
  double fps;
  int shownFrames;  // frames that draw the label after the one that raised it
};
static void PrintTo(const MissCase& c, std::ostream* os) { *os << c.fps << " fps"; }

class MissLabel : public ::testing::TestWithParam<MissCase> {};

// Raised during frame F (as the attack bar does, after the label was drawn),
// the label shows from frame F + 1 for more than half a second's frames.
static int framesShowingMiss(int64_t raisedOn) {
  const SDL_Color cyan{0, 255, 255, 255};
  replaceWithSolid("miss", 20, 10, cyan);
  runUntilFrame(raisedOn + 1);
  missShown = true;
  missFrame = raisedOn;
  int shown = 0;
  for (int i = 0; i < 200; i++) {
    runFrames(1);
    bool drawn = pixelAt(335, 80) == argb(cyan) && pixelAt(354, 89) == argb(cyan);
    if (!drawn) break;
    EXPECT_EQ(pixelAt(355, 80), pixelAt(355, 79)) << "drawn wider than its texture";
    shown++;
  }
  EXPECT_FALSE(missShown);
  return shown;
}

TEST_P(MissLabel, ShowsForMoreThanHalfASecondFromTheNextFrame) {
  startGame(GetParam().fps);
  EXPECT_EQ(framesShowingMiss(5), GetParam().shownFrames);
}

INSTANTIATE_TEST_SUITE_P(Table, MissLabel,
                         ::testing::Values(MissCase{60.0, 31}, MissCase{30.0, 16},
                                           MissCase{75.0, 38}, MissCase{12.5, 7}));

TEST(MissLabel, DrawnInEveryPhaseOverTheEnemy) {
  startGame();
  // Enemy turn: over the enemy's picture.
  EXPECT_EQ(framesShowingMiss(10), 31);
  // Player's turn.
  runUntilFrame(130);
  ASSERT_EQ(phase, PHASE_PLAYER);
  EXPECT_EQ(framesShowingMiss(130), 31);
  // Game over: the battle is gone, the label is not.
  hp = 0.0;
  runFrames(1);
  ASSERT_EQ(phase, PHASE_GAME_OVER);
  EXPECT_EQ(framesShowingMiss(frameCount), 31);
}

// ---------------------------------------------------------------------------
// The battle box
// ---------------------------------------------------------------------------

static void expectBoxDrawn(SDL_Rect box, const std::string& what) {
  EXPECT_EQ(battleBox.x, box.x) << what;
  EXPECT_EQ(battleBox.y, box.y) << what;
  EXPECT_EQ(battleBox.w, box.w) << what;
  EXPECT_EQ(battleBox.h, box.h) << what;
  std::vector<Uint32> screen = readScreen();
  auto at = [&](int x, int y) { return screen[static_cast<size_t>(y * 800 + x)]; };
  // The whole 5-pixel border is white.
  for (int y = box.y - 5; y < box.y + box.h + 5; y++) {
    for (int x = box.x - 5; x < box.x + box.w + 5; x++) {
      bool border = x < box.x || x >= box.x + box.w || y < box.y || y >= box.y + box.h;
      if (border) {
        ASSERT_EQ(at(x, y), WHITE) << what << " at " << x << "," << y;
      }
    }
  }
  // Just outside, nothing white along the sides.
  for (int y = box.y; y < box.y + box.h; y++) {
    EXPECT_NE(at(box.x - 6, y), WHITE) << what << " left of the border at y " << y;
    EXPECT_NE(at(box.x + box.w + 5, y), WHITE) << what << " right of the border at y " << y;
  }
  // The inside is black along its edges, but where the heart lies.
  int heartW = 0, heartH = 0;
  SDL_QueryTexture(textures["RedHeart"], nullptr, nullptr, &heartW, &heartH);
  SDL_Rect heart{static_cast<int>(heartPos.x), static_cast<int>(heartPos.y), heartW, heartH};
  auto blackInside = [&](int x, int y) {
    SDL_Point p{x, y};
    if (SDL_PointInRect(&p, &heart)) return;
    EXPECT_EQ(at(x, y), BLACK) << what << " inside at " << x << "," << y;
  };
  for (int x = box.x; x < box.x + box.w; x++) {
    blackInside(x, box.y);
    blackInside(x, box.y + box.h - 1);
  }
  for (int y = box.y; y < box.y + box.h; y++) {
    blackInside(box.x, y);
    blackInside(box.x + box.w - 1, y);
  }
}

const SDL_Rect ENEMY_BOX{334, 294, 143, 154};
const SDL_Rect MENU_BOX{141, 316, 516, 128};

TEST(BattleBox, SmallBoxInTheFirstEnemyTurnAndWideBoxInThePlayersTurn) {
  startGame();
  runFrames(1);
  expectBoxDrawn(ENEMY_BOX, "frame 0");
  runUntilFrame(130);
  ASSERT_EQ(phase, PHASE_PLAYER);
  runFrames(1);
  expectBoxDrawn(MENU_BOX, "player's turn");
}

struct BoxCase {
  bool afterPlayersTurn;  // the frame before was in the player's turn
  int turn;
  SDL_Rect box;
};
static void PrintTo(const BoxCase& c, std::ostream* os) {
  *os << "turn " << c.turn << (c.afterPlayersTurn ? " after the player's turn" : "");
}

class EnemyTurnBox : public ::testing::TestWithParam<BoxCase> {};

// Turns 1 to 3 of the enemy use the small box; later turns keep whatever box
// was placed last.
TEST_P(EnemyTurnBox, ChosenByTheTurn) {
  const BoxCase& c = GetParam();
  startGame();
  runFrames(c.afterPlayersTurn ? 130 : 10);
  ASSERT_EQ(phase, c.afterPlayersTurn ? PHASE_PLAYER : PHASE_ENEMY);
  phase = PHASE_ENEMY;
  turn = c.turn;
  enemyTurnStartFrame = frameCount;
  runFrames(2);
  expectBoxDrawn(c.box, "turn " + std::to_string(c.turn));
}

INSTANTIATE_TEST_SUITE_P(Table, EnemyTurnBox,
                         ::testing::Values(BoxCase{true, 2, ENEMY_BOX}, BoxCase{true, 3, ENEMY_BOX},
                                           BoxCase{true, 4, MENU_BOX}, BoxCase{true, 9, MENU_BOX},
                                           BoxCase{false, 4, ENEMY_BOX}));

TEST(BattleBox, WithoutTheEnemyTheBoxStaysWhereItWas) {
  startGame();
  runFrames(130);
  ASSERT_EQ(phase, PHASE_PLAYER);
  enemyShown = 0;
  phase = PHASE_ENEMY;
  turn = 2;
  runFrames(2);
  expectBoxDrawn(MENU_BOX, "no enemy");
}

// On frame 0 the heart is clamped to the box of the frame before, which is
// all zeros: the heart, out of sight at (-100, -100), is pulled to the zero
// box's far corner (seen in a turn that does not put the heart in the box).
TEST(BattleBox, FrameZeroClampsTheHeartToAnAllZeroBox) {
  startGame();
  EXPECT_EQ(battleBox.w, 0);
  EXPECT_EQ(battleBox.h, 0);
  turn = 4;
  runFrames(1);
  SDL_Point size = heartSize();
  EXPECT_EQ(heartPos.x, static_cast<float>(-size.x));
  EXPECT_EQ(heartPos.y, static_cast<float>(-size.y));
}

TEST(BattleBox, FromFrameOneTheHeartIsClampedToTheSmallBox) {
  startGame();
  runFrames(1);
  EXPECT_EQ(heartPos.x, 394.0f);  // placed in the box by the turn's reset
  EXPECT_EQ(heartPos.y, 366.0f);
  pushKeyDown(SDLK_UP);
  runFrames(40);
  EXPECT_EQ(heartPos.y, static_cast<float>(ENEMY_BOX.y));
  pushKeyDown(SDLK_LEFT);
  runFrames(40);
  EXPECT_EQ(heartPos.x, static_cast<float>(ENEMY_BOX.x));
}

// ---------------------------------------------------------------------------
// The FPS line
// ---------------------------------------------------------------------------

// The FPS texture holds exactly the picture of the text.
static void expectFpsLine(const std::string& text, const std::string& when) {
  int w = 0, h = 0, ew = 0, eh = 0;
  std::vector<Uint32> shown = readTexture(textures["FPS"], w, h);
  SDL_Texture* reference =
      makeTextTexture(text, fonts[FONT_NAME][24], SDL_Color{255, 255, 255, 255});
  std::vector<Uint32> expected = readTexture(reference, ew, eh);
  SDL_DestroyTexture(reference);
  EXPECT_EQ(w, ew) << when << ": not \"" << text << "\"";
  EXPECT_TRUE(shown == expected) << when << ": not \"" << text << "\"";
}

TEST(FpsLine, ReadsZeroOnFrameZeroAndIsRebuiltEveryTwentyFrames) {
  startGame();
  runFrames(1);
  expectFpsLine("FPS: 0.000", "frame 0");
  measuredFps = 59.9984;
  runUntilFrame(20);  // frames 1 to 19 keep the line of frame 0
  expectFpsLine("FPS: 0.000", "frame 19");
  runFrames(1);
  expectFpsLine("FPS: 59.998", "frame 20");
  measuredFps = 1234.5678;
  runUntilFrame(40);
  expectFpsLine("FPS: 59.998", "frame 39");
  runFrames(1);
  expectFpsLine("FPS: 1234.568", "frame 40");
  measuredFps = 7.0;
  runUntilFrame(60);
  expectFpsLine("FPS: 1234.568", "frame 59");
}

TEST(FpsLine, DrawnAtTheTopLeftInEveryPhase) {
  startGame();
  auto drawnAtTopLeft = [](const std::string& when) {
    int w = 0, h = 0;
    std::vector<Uint32> line = readTexture(textures["FPS"], w, h);
    std::vector<Uint32> screen = readScreen();
    int checked = 0;
    for (int y = 0; y < h; y++) {
      for (int x = 0; x < w; x++) {
        Uint32 p = line[static_cast<size_t>(y * w + x)];
        if ((p >> 24) != 255) continue;  // the glyph cores: white over anything
        EXPECT_EQ(screen[static_cast<size_t>(y * 800 + x)], WHITE) << when << " " << x << "," << y;
        checked++;
      }
    }
    EXPECT_GT(checked, 0) << when;
  };
  runFrames(1);
  drawnAtTopLeft("enemy turn");
  runUntilFrame(130);
  ASSERT_EQ(phase, PHASE_PLAYER);
  drawnAtTopLeft("player's turn");
  hp = 0.0;
  runFrames(2);
  ASSERT_EQ(phase, PHASE_GAME_OVER);
  drawnAtTopLeft("game over");
}

// ---------------------------------------------------------------------------
// The layers
// ---------------------------------------------------------------------------

// In the player's turn the heart stands on the FIGHT button and the box's
// leading "*" is drawn by the screens. With plain colours in their place, the
// overlaps show the order: screens, then the heart, then the buttons.
TEST(Layers, HeartOverTheScreensAndButtonsOverTheHeart) {
  startGame();
  runUntilFrame(130);
  ASSERT_EQ(phase, PHASE_PLAYER);
  ASSERT_EQ(subState, SUB_CHOOSING);
  const SDL_Color green{0, 255, 0, 255}, blue{0, 0, 255, 255}, yellow{255, 255, 0, 255};
  replaceWithSolid("*Text", 200, 200, green);      // at (155, 325), reaching y 524
  replaceWithSolid("RedHeart", 16, 16, blue);      // at (147, 512)
  replaceWithSolid("fightbt_1", 20, 20, yellow);   // at (137, 500), reaching x 156, y 519
  runFrames(1);
  EXPECT_EQ(heartPos.x, 147.0f);
  EXPECT_EQ(heartPos.y, 512.0f);
  EXPECT_EQ(pixelAt(150, 515), argb(yellow)) << "the button lies over the heart";
  EXPECT_EQ(pixelAt(160, 515), argb(blue)) << "the heart lies over the screen's text";
  EXPECT_EQ(pixelAt(170, 515), argb(green)) << "the screen's text";
  EXPECT_EQ(pixelAt(140, 510), argb(yellow));
}

// With the real pictures the heart on a highlighted button shows through the
// button's transparent hole.
TEST(Layers, HeartShowsThroughTheHighlightedButton) {
  startGame();
  runUntilFrame(130);
  ASSERT_EQ(phase, PHASE_PLAYER);
  const SDL_Color blue{0, 0, 255, 255};
  replaceWithSolid("RedHeart", 16, 16, blue);
  runFrames(1);
  int w = 0, h = 0;
  std::vector<Uint32> button = readTexture(textures["fightbt_1"], w, h);
  ASSERT_GT(w, 26);
  ASSERT_GT(h, 28);
  std::vector<Uint32> screen = readScreen();
  int through = 0;
  for (int y = 0; y < 16; y++) {
    for (int x = 0; x < 16; x++) {
      Uint32 b = button[static_cast<size_t>((12 + y) * w + 10 + x)];
      Uint32 s = screen[static_cast<size_t>((512 + y) * 800 + 147 + x)];
      if ((b >> 24) == 0) {
        EXPECT_EQ(s, argb(blue)) << "hole at " << x << "," << y;
        through++;
      } else if ((b >> 24) == 255) {
        EXPECT_EQ(s, b) << "button at " << x << "," << y;
      }
    }
  }
  EXPECT_GT(through, 0) << "no transparent place for the heart in fightbt_1";
}

// ---------------------------------------------------------------------------
// Pictures drawn scaled
// ---------------------------------------------------------------------------

// The enemy and the target bar are drawn from a copy scaled once per size,
// onto black, as they lie in the game (the scripted battles check that they
// do). Where the picture is transparent the black shows; the copy gives
// exactly the pixels of scaling the picture itself onto black on every
// draw, through growing and shrinking sizes, and it writes the black too.
TEST(ScaledPictures, ShowExactlyThePixelsOfAScaledDrawOnBlack) {
  startGame();
  auto drawStripes = [] {
    for (int y = 0; y < 600; y += 7) {
      Uint8 shade = static_cast<Uint8>(y * 37);
      fillRect({0, y, 800, 7}, {shade, static_cast<Uint8>(255 - shade), 90, 255});
    }
  };
  struct Case {
    const char* key;
    SDL_Rect rect;
  };
  const Case cases[] = {
      {"GermanyR1", {325, 70, 150, 150}},  {"GermanyR1", {325, 72, 150, 148}},
      {"GermanyR1", {325, 73, 150, 147}},  {"GermanyR1", {325, 70, 150, 150}},
      {"GermanyR1", {325, 71, 150, 149}},  {"GermanyR1", {20, 300, 310, 97}},
      {"spr_target_0", {149, 324, 498, 110}}, {"spr_target_0", {100, 50, 250, 300}},
  };
  for (const Case& c : cases) {
    drawStripes();  // outside the picture's rectangle, left as they are
    fillRect(c.rect, {0, 0, 0, 255});
    paintDrawList();
    SDL_RenderCopy(renderer, textures[c.key], nullptr, &c.rect);
    std::vector<Uint32> expected = readScreen();
    drawStripes();
    paintDrawList();
    drawScaled(c.key, c.rect);
    paintDrawList();
    std::vector<Uint32> got = readScreen();
    int differing = 0;
    for (size_t i = 0; i < got.size(); i++) differing += got[i] != expected[i];
    EXPECT_EQ(differing, 0) << c.key << " at " << c.rect.w << " x " << c.rect.h;
  }
}

// The art of the pictures drawn scaled has hard edges: every pixel is fully
// opaque or fully transparent.
TEST(ScaledPictures, AreFullyOpaqueOrFullyTransparent) {
  startGame();
  for (const char* key : {"GermanyR1", "spr_target_0"}) {
    int w = 0, h = 0;
    std::vector<Uint32> pixels = readTexture(textures[key], w, h);
    ASSERT_FALSE(pixels.empty()) << key;
    for (Uint32 pixel : pixels) {
      Uint32 alpha = pixel >> 24;
      ASSERT_TRUE(alpha == 0 || alpha == 255) << key << " has alpha " << alpha;
    }
  }
}

// A picture replaced under its key is scaled anew.
TEST(ScaledPictures, FollowThePictureUnderTheKey) {
  startGame();
  SDL_Rect rect{325, 70, 150, 150};
  drawScaled("GermanyR1", rect);
  paintDrawList();
  replaceWithSolid("GermanyR1", 3, 3, {0, 200, 0, 255});
  fillRect({0, 0, 800, 600}, {0, 0, 0, 255});
  drawScaled("GermanyR1", rect);
  paintDrawList();
  EXPECT_EQ(pixelAt(400, 145), 0xFF00C800u);
}
