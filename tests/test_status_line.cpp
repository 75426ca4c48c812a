// HP and its KR part: the drain cadences of the HP step, and the status line
// under the box as the frame draws it (name, HP label, the bar with its three
// colours, KR label, and the number with its per-value texture cache).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "harness.h"

namespace {

const Uint32 BAR_RED = 0xBF0000;
const Uint32 KR_MAGENTA = 0xFF00FF;
const Uint32 HP_YELLOW = 0xFFFF00;
const Uint32 NUMBER_WHITE = 0xFFFFFF;
const Uint32 NUMBER_PINK = 0xFF00FF;
const int BAR_X = 345, BAR_Y = 464, BAR_W = 100, BAR_H = 20;
const double NaN = std::numeric_limits<double>::quiet_NaN();

Uint32 screenAt(const std::vector<Uint32>& screen, int x, int y) {
  return rgb(screen[static_cast<size_t>(y * 800 + x)]);
}

// The texture shows on the screen at (x, y), at its natural size, as the
// game's own renderer draws it there onto black.
bool drawnAt(const std::vector<Uint32>& screen, SDL_Texture* texture, int x, int y) {
  SDL_Point size = textureSize(texture);
  if (size.x <= 0) return false;
  SDL_Rect at{x, y, size.x, size.y};
  return regionOf(screen, at) == composed(at, {{texture, at}});
}

// The same text rendered by the test itself: what the number must read.
SDL_Texture* renderText(const char* text, SDL_Color colour) {
  SDL_Surface* surface = TTF_RenderUTF8_Blended(fonts[FONT_NAME][24], text, colour);
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
  SDL_FreeSurface(surface);
  return texture;
}

int hpTextureCount() {
  int count = 0;
  for (auto& [key, texture] : textures) count += key.rfind("HP-", 0) == 0 ? 1 : 0;
  return count;
}

// Where the pieces of the status line stand, from the sizes of the art.
struct StatusLayout {
  SDL_Rect name, hpLabel, bar, krLabel, number;
};

StatusLayout layoutFor(double shown, SDL_Texture* numberTexture) {
  SDL_Point name = textureSize(textures["CHARA   LV  19"]);
  SDL_Point hpLabel = textureSize(textures["spr_hpname_0"]);
  SDL_Point kr = textureSize(textures["kr"]);
  SDL_Point number = textureSize(numberTexture);
  int hpLabelX = 137 + name.x + 20;
  int krX = static_cast<int>(hpLabelX + hpLabel.x + 10 + std::fmax(shown * 100.0 / 92.0, 100.0) + 20.0);
  int numberX = krX + kr.x + 20;
  return {{137, 458, name.x, name.y},
          {hpLabelX, 470, hpLabel.x, hpLabel.y},
          {BAR_X, BAR_Y, BAR_W, BAR_H},
          {krX, 470, kr.x, kr.y},
          {numberX, 460, number.x, number.y}};
}

// Runs the frames up to (not including) the frame given, then sets HP and
// the shown HP for that frame.
void setHpBefore(int frame, double newHp, double newShown) {
  runUntilFrame(frame);
  hp = newHp;
  shownHp = newShown;
}


}  // namespace

// ---------------------------------------------------------------------------
// The HP step: clamp, raise, and the two drain cadences.
// ---------------------------------------------------------------------------

struct DrainCase {
  const char* name;
  double fps;
  double hp, shown;
  int startFrame, endFrame;  // set on the first, run until before the last
  std::vector<int> drainFrames;  // the frames on which the shown HP fell
};

static std::ostream& operator<<(std::ostream& out, const DrainCase& c) { return out << c.name; }

class Drain : public testing::TestWithParam<DrainCase> {};

TEST_P(Drain, ShownHpFallsOnePointOnExactlyTheseFrames) {
  const DrainCase& c = GetParam();
  startGame(c.fps);
  runUntilFrame(c.startFrame);
  hp = c.hp;
  shownHp = c.shown;
  std::vector<int> drains;
  for (int frame = c.startFrame; frame < c.endFrame; frame++) {
    double before = shownHp;
    runFrames(1);
    if (shownHp != before) {
      EXPECT_EQ(shownHp, before - 1.0) << "frame " << frame;
      drains.push_back(frame);
    }
  }
  EXPECT_EQ(drains, c.drainFrames);
  if (!std::isnan(c.hp)) {
    EXPECT_EQ(hp, c.hp);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cadences, Drain,
    testing::Values(
        // One point a second for a gap of 10 or less, until the gap is gone.
        DrainCase{"SmallGapOncePerSecond", 60, 50, 55, 0, 400, {0, 60, 120, 180, 240}},
        // Four points every two seconds while the gap stays above 10.
        DrainCase{"LargeGapFourEveryTwoSeconds", 60, 40, 70, 0, 250,
                  {0, 40, 60, 80, 120, 160, 180, 200, 240}},
        // A gap of exactly 10 is not above 10: the slow cadence, so frame 40
        // (a multiple of 40, not of 60) drains nothing.
        DrainCase{"GapOfExactlyTenIsSlow", 60, 50, 60, 1, 130, {60, 120}},
        // A gap of 10.5 is above 10: frame 40 drains, then the slow cadence.
        DrainCase{"GapJustAboveTenIsFast", 60, 50, 60.5, 1, 130, {40, 60, 120}},
        // 11.5 drains fast at 0 and 40, then, at 9.5, slowly.
        DrainCase{"FastUntilTheGapIsTenOrLess", 60, 50, 61.5, 0, 130, {0, 40, 60, 120}},
        DrainCase{"ThirtyFramesASecond", 30, 40, 70, 0, 121, {0, 20, 30, 40, 60, 80, 90, 100, 120}},
        // A NaN HP is never equal to the shown HP, and its gap is not above 10.
        DrainCase{"NaNHpCountsAsDifferent", 60, NaN, 50, 1, 130, {60, 120}},
        // Below one frame per second the periods are raised to one frame.
        DrainCase{"PeriodsBelowOneFrameAreOneFrame", 0.5, 50, 55, 0, 8, {0, 1, 2, 3, 4}}),
    caseName<DrainCase>);

TEST(HpStep, ClampsToTheMaximumAndRaisesTheShownHp) {
  struct Case {
    double hp, shown, hpAfter, shownAfter;
  };
  startGame();
  int frame = 1;  // frames 1 to 5 are no drain frames
  for (Case c : {Case{150, 92, 92, 92}, Case{92.0000001, 92, 92, 92}, Case{80, 70, 80, 80},
                 Case{10091, 92, 92, 92}, Case{30, 20.5, 30, 30}}) {
    setHpBefore(frame++, c.hp, c.shown);
    runFrames(1);
    EXPECT_EQ(hp, c.hpAfter) << c.hp << " " << c.shown;
    EXPECT_EQ(shownHp, c.shownAfter) << c.hp << " " << c.shown;
  }
}

// A drain step may take the shown HP below HP: the next frame raises it back.
TEST(HpStep, DrainBelowAFractionalHpIsRaisedOnTheNextFrame) {
  startGame();
  setHpBefore(59, 49.5, 50.0);
  runFrames(1);  // frame 59: no drain
  EXPECT_EQ(shownHp, 50.0);
  std::vector<Uint32> before = readScreen();
  runFrames(1);  // frame 60: one point, below HP
  EXPECT_EQ(shownHp, 49.0);
  std::vector<Uint32> drained = readScreen();
  runFrames(1);  // frame 61: raised
  EXPECT_EQ(shownHp, 49.5);
  std::vector<Uint32> raised = readScreen();

  SDL_Texture* pink50 = textures["HP-50-pink\n"];
  SDL_Texture* pink49 = textures["HP-49-pink\n"];
  SDL_Texture* white50 = textures["HP-50-white\n"];
  ASSERT_NE(pink50, nullptr);
  ASSERT_NE(pink49, nullptr);
  ASSERT_NE(white50, nullptr);
  SDL_Rect at = layoutFor(50, pink50).number;
  EXPECT_TRUE(drawnAt(before, pink50, at.x, at.y));
  EXPECT_TRUE(drawnAt(drained, pink49, at.x, at.y));
  EXPECT_TRUE(drawnAt(raised, white50, at.x, at.y));
  // While the shown HP is below HP the KR part lies hidden under the yellow.
  for (int x = BAR_X; x < BAR_X + 53; x++) EXPECT_EQ(screenAt(drained, x, 474), HP_YELLOW) << x;
  EXPECT_EQ(screenAt(drained, BAR_X + 53, 474), BAR_RED);
}

// ---------------------------------------------------------------------------
// The bar: red background, magenta KR to the shown HP, yellow HP on top.
// ---------------------------------------------------------------------------

struct BarCase {
  const char* name;
  double hp, shown;
  int yellowWidth, magentaEnd;  // magentaEnd: where the KR part stops showing
};

static std::ostream& operator<<(std::ostream& out, const BarCase& c) { return out << c.name; }

class Bar : public testing::TestWithParam<BarCase> {};

TEST_P(Bar, ShowsItsThreeColoursAtTheirWidths) {
  const BarCase& c = GetParam();
  startGame();
  setHpBefore(1, c.hp, c.shown);  // frame 1 neither drains nor raises
  runFrames(1);
  std::vector<Uint32> screen = readScreen();
  for (int y : {BAR_Y, BAR_Y + BAR_H / 2, BAR_Y + BAR_H - 1}) {
    for (int x = BAR_X; x < BAR_X + BAR_W; x++) {
      int offset = x - BAR_X;
      Uint32 expected = offset < c.yellowWidth ? HP_YELLOW : offset < c.magentaEnd ? KR_MAGENTA : BAR_RED;
      ASSERT_EQ(screenAt(screen, x, y), expected) << "x " << x << " y " << y;
    }
  }
  // Nothing of the bar above, below or to its right.
  for (int x = BAR_X; x < BAR_X + BAR_W + 10; x++) {
    for (int y : {BAR_Y - 1, BAR_Y + BAR_H}) {
      Uint32 pixel = screenAt(screen, x, y);
      EXPECT_TRUE(pixel != BAR_RED && pixel != KR_MAGENTA && pixel != HP_YELLOW) << x << "," << y;
    }
  }
  for (int x = BAR_X + BAR_W; x < BAR_X + BAR_W + 10; x++) {
    Uint32 pixel = screenAt(screen, x, BAR_Y + BAR_H / 2);
    EXPECT_TRUE(pixel != BAR_RED && pixel != KR_MAGENTA && pixel != HP_YELLOW) << x;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Widths, Bar,
    testing::Values(BarCase{"Full", 92, 92, 100, 100},
                    BarCase{"HalfWithKr", 46, 92, 50, 100},
                    BarCase{"FractionsTruncate", 46.5, 50, 50, 54},  // 50.54 and 54.34
                    BarCase{"JustBelowFull", 91.2, 91.2, 99, 99},
                    BarCase{"NoHpPartBelowOnePixel", 0.3, 0.3, 0, 0},
                    BarCase{"KrOverAnEmptyHpPart", 0.9, 30, 0, 32},
                    BarCase{"NaNHpDrawsNoHpPart", NaN, 50, 0, 54}),
    caseName<BarCase>);

// ---------------------------------------------------------------------------
// The number: rounded up, white or pink, one cached texture per key.
// ---------------------------------------------------------------------------

struct NumberCase {
  const char* name;
  double hp, shown;
  const char* key;
  const char* text;
  bool pink;
};

static std::ostream& operator<<(std::ostream& out, const NumberCase& c) { return out << c.name; }

class Number : public testing::TestWithParam<NumberCase> {};

TEST_P(Number, ReadsTheShownHpRoundedUpInItsColour) {
  const NumberCase& c = GetParam();
  startGame();
  setHpBefore(1, c.hp, c.shown);
  runFrames(1);
  std::vector<Uint32> screen = readScreen();

  // Frame 0 showed 92 / 92 in white; frame 1 its own key, and no other.
  std::set<std::string> keys;
  for (auto& [key, texture] : textures) {
    if (key.rfind("HP-", 0) == 0) keys.insert(key);
  }
  EXPECT_EQ(keys, (std::set<std::string>{"HP-92-white\n", c.key}));
  ASSERT_EQ(textures.count(c.key), 1u);
  SDL_Texture* number = textures[c.key];
  ASSERT_NE(number, nullptr);
  // The key ends in a line break; without it there is no entry.
  std::string withoutBreak(c.key);
  withoutBreak.pop_back();
  EXPECT_EQ(textures.count(withoutBreak), 0u);

  SDL_Color colour = c.pink ? SDL_Color{255, 0, 255, 255} : SDL_Color{255, 255, 255, 255};
  SDL_Texture* reference = renderText(c.text, colour);
  int w = 0, h = 0, rw = 0, rh = 0;
  std::vector<Uint32> got = readTexture(number, w, h);
  std::vector<Uint32> want = readTexture(reference, rw, rh);
  SDL_DestroyTexture(reference);
  EXPECT_EQ(w, rw);
  EXPECT_EQ(h, rh);
  EXPECT_TRUE(got == want) << "the number does not read " << c.text;

  SDL_Rect at = layoutFor(c.shown, number).number;
  EXPECT_TRUE(drawnAt(screen, number, at.x, at.y));
  int white = 0, pink = 0;
  for (Uint32 pixel : regionOf(screen, at)) {
    white += pixel == NUMBER_WHITE ? 1 : 0;
    pink += pixel == NUMBER_PINK ? 1 : 0;
  }
  EXPECT_GT(c.pink ? pink : white, 20);
  EXPECT_EQ(c.pink ? white : pink, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Values, Number,
    testing::Values(NumberCase{"FullInWhite", 92, 92, "HP-92-white\n", "92 / 92", false},
                    NumberCase{"RoundsUpInWhite", 91.2, 91.2, "HP-92-white\n", "92 / 92", false},
                    NumberCase{"RoundsUpInPink", 80, 91.2, "HP-92-pink\n", "92 / 92", true},
                    NumberCase{"TinyShowsOne", 0.3, 0.3, "HP-1-white\n", "1 / 92", false},
                    NumberCase{"SingleDigitPink", 0.3, 7, "HP-7-pink\n", "7 / 92", true},
                    NumberCase{"NaNHpIsPink", NaN, 50, "HP-50-pink\n", "50 / 92", true}),
    caseName<NumberCase>);

// The number's texture is made on the first frame that shows its key, and
// every later frame that shows the same key draws that very texture.
TEST(NumberCache, OneTexturePerKeyMadeOnlyOnFirstNeed) {
  startGame();
  EXPECT_EQ(hpTextureCount(), 0);

  struct Step {
    double hp, shown;
    const char* key;
  };
  const std::vector<Step> steps = {
      {92, 92, "HP-92-white\n"}, {92, 92, "HP-92-white\n"}, {50, 92, "HP-92-pink\n"},
      {50, 92, "HP-92-pink\n"},  {92, 92, "HP-92-white\n"}, {50, 60.5, "HP-61-pink\n"},
      {50, 92, "HP-92-pink\n"},  {61, 61, "HP-61-white\n"}, {50, 60.5, "HP-61-pink\n"},
  };
  std::map<std::string, SDL_Texture*> made;
  int frame = 1;
  for (const Step& step : steps) {
    setHpBefore(frame, step.hp, step.shown);
    bool seen = made.count(step.key) == 1;
    SDL_Texture* probe = nullptr;
    if (seen) {
      // Put a probe of our own in the entry: a frame that made the number
      // anew would replace it; one that reuses the entry draws the probe.
      SDL_Point size = textureSize(made[step.key]);
      probe = makeSolidTexture(size.x, size.y, {0, 200, 100, 255});
      SDL_DestroyTexture(textures[step.key]);
      textures[step.key] = probe;
      made[step.key] = probe;
    }
    runFrames(1);
    frame++;
    ASSERT_NE(textures[step.key], nullptr) << step.key;
    if (!seen) made[step.key] = textures[step.key];
    EXPECT_EQ(textures[step.key], made[step.key]) << "frame " << frame - 1 << " " << step.key;
    EXPECT_EQ(hpTextureCount(), static_cast<int>(made.size())) << "frame " << frame - 1;
    SDL_Rect at = layoutFor(step.shown, textures[step.key]).number;
    EXPECT_TRUE(drawnAt(readScreen(), textures[step.key], at.x, at.y)) << step.key;
  }
  EXPECT_EQ(made.size(), 4u);
}

// Name label, HP label, bar, KR label and number stand apart, each where the
// layout puts it from the sizes of the art, and each shows there.
TEST(StatusLine, PiecesStandApartAtTheirPlaces) {
  startGame();
  int frame = 1;
  for (double shown : {92.0, 46.0}) {
    setHpBefore(frame++, 46, shown);
    runFrames(1);
    std::vector<Uint32> screen = readScreen();
    SDL_Texture* number = textures[shown == 92.0 ? "HP-92-pink\n" : "HP-46-white\n"];
    ASSERT_NE(number, nullptr);
    StatusLayout at = layoutFor(shown, number);
    std::vector<std::pair<const char*, SDL_Rect>> pieces = {{"name", at.name},
                                                            {"HP label", at.hpLabel},
                                                            {"bar", at.bar},
                                                            {"KR label", at.krLabel},
                                                            {"number", at.number}};
    for (size_t i = 0; i < pieces.size(); i++) {
      EXPECT_GT(pieces[i].second.w, 0) << pieces[i].first;
      for (size_t j = i + 1; j < pieces.size(); j++) {
        EXPECT_FALSE(SDL_HasIntersection(&pieces[i].second, &pieces[j].second))
            << pieces[i].first << " overlaps " << pieces[j].first;
      }
    }
    EXPECT_TRUE(drawnAt(screen, textures["CHARA   LV  19"], at.name.x, at.name.y));
    EXPECT_TRUE(drawnAt(screen, textures["spr_hpname_0"], at.hpLabel.x, at.hpLabel.y));
    EXPECT_TRUE(drawnAt(screen, textures["kr"], at.krLabel.x, at.krLabel.y));
    EXPECT_TRUE(drawnAt(screen, number, at.number.x, at.number.y));
  }
}

// On the frame an item heals far above the maximum, the bar already uses the
// new HP (wider than the bar) and the number still the old shown HP in pink;
// the next frame clamps and shows 92 / 92 in white.
TEST(StatusLine, HealAboveTheMaximumShowsOneFrameUnclamped) {
  startGame();
  runUntilFrame(123);
  ASSERT_EQ(phase, PHASE_PLAYER);
  // ITEM, open the grid, and walk to the Apple (page 2, slot 2).
  for (SDL_Keycode key : {SDLK_RIGHT, SDLK_RIGHT, SDLK_RETURN, SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT}) pressKey(key);
  ASSERT_EQ(inventory[static_cast<size_t>(itemIndex(itemPage, itemSlot))], "*Apple");
  pressKey(SDLK_RETURN);
  EXPECT_EQ(hp, 92.0 + 9999.0);
  std::vector<Uint32> itemFrame = readScreen();
  SDL_Texture* pink = textures["HP-92-pink\n"];
  ASSERT_NE(pink, nullptr);
  StatusLayout at = layoutFor(92, pink);
  // The number is drawn over the overflowing yellow: its glyphs are pink.
  int pinkPixels = 0, whitePixels = 0;
  for (Uint32 pixel : regionOf(itemFrame, at.number)) {
    pinkPixels += pixel == NUMBER_PINK ? 1 : 0;
    whitePixels += pixel == NUMBER_WHITE ? 1 : 0;
  }
  EXPECT_GT(pinkPixels, 20);
  EXPECT_EQ(whitePixels, 0);
  // Yellow from the bar's start to the KR label, which is drawn over it.
  for (int x = BAR_X; x < at.krLabel.x; x++) ASSERT_EQ(screenAt(itemFrame, x, 474), HP_YELLOW) << x;

  runFrames(1);
  EXPECT_EQ(hp, 92.0);
  EXPECT_EQ(shownHp, 92.0);
  std::vector<Uint32> next = readScreen();
  for (int x = BAR_X; x < BAR_X + BAR_W; x++) ASSERT_EQ(screenAt(next, x, 474), HP_YELLOW) << x;
  EXPECT_NE(screenAt(next, BAR_X + BAR_W, 474), HP_YELLOW);
  SDL_Texture* white = textures["HP-92-white\n"];
  EXPECT_TRUE(drawnAt(next, white, at.number.x, at.number.y));
}
