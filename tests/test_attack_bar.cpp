// FIGHT's attack bar, frame by frame: the cursor sliding from 660, the miss
// when it runs off the left end, and after a stop the blink, the slice sound,
// the six slice pictures and the end of the attack, at several frame rates.
//
// The pictures of the bar, the cursor, the slice and the "miss" label are
// replaced by solid probes of distinct colours (the two cursor forms and the
// slice pictures after the first also of other sizes), so each frame says
// unambiguously which picture it drew, where and at which size.
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "harness.h"

namespace {

const Uint32 BAR = 0x2828C8;
const Uint32 CURSOR_0 = 0x11EE11;
const Uint32 CURSOR_1 = 0x1188EE;
const Uint32 SLICE[6] = {0xF0140A, 0xF0320A, 0xF0500A, 0xF06E0A, 0xF08C0A, 0xF0AA0A};
const Uint32 MISS = 0xC86432;
const Uint32 HEART_RED = 0xFF0000;
const SDL_Rect TARGET_BAR{149, 324, 498, 110};

// Replaces the texture under the key by a solid probe, the original's size
// grown by the given amount; returns the original size.
SDL_Point putProbe(const char* key, Uint32 colour, int grow = 0) {
  SDL_Point size = textureSize(textures[key]);
  EXPECT_GT(size.x, 0) << key;
  SDL_Texture* probe = makeSolidTexture(size.x + grow, size.y + grow,
                                        {static_cast<Uint8>(colour >> 16), static_cast<Uint8>(colour >> 8),
                                         static_cast<Uint8>(colour), 255});
  SDL_DestroyTexture(textures[key]);
  textures[key] = probe;
  return size;
}

struct Probes {
  SDL_Point cursor, slice, miss;  // the sizes the frame must draw them at
};

Probes putProbes() {
  Probes sizes{};
  putProbe("spr_target_0", BAR);
  sizes.cursor = putProbe("spr_targetchoice_0", CURSOR_0);
  putProbe("spr_targetchoice_1", CURSOR_1, 6);
  const char* slices[6] = {"spr_slice_o_0", "spr_slice_o_1", "spr_slice_o_2",
                           "spr_slice_o_3", "spr_slice_o_4", "spr_slice_o_5"};
  for (int k = 0; k < 6; k++) {
    SDL_Point size = putProbe(slices[k], SLICE[k], 3 * k);
    if (k == 0) sizes.slice = size;
  }
  sizes.miss = putProbe("miss", MISS);
  return sizes;
}

// Where one colour shows on the screen: its bounding box and pixel count.
struct Patch {
  int count = 0;
  SDL_Rect box{0, 0, 0, 0};
};

std::map<Uint32, Patch> patches(const std::vector<Uint32>& screen) {
  std::map<Uint32, SDL_Rect> extents;  // x0, y0, x1, y1
  std::map<Uint32, int> counts;
  std::vector<Uint32> wanted = {BAR, CURSOR_0, CURSOR_1, MISS};
  wanted.insert(wanted.end(), std::begin(SLICE), std::end(SLICE));
  for (Uint32 colour : wanted) counts[colour] = 0;
  for (int y = 0; y < 600; y++) {
    for (int x = 0; x < 800; x++) {
      Uint32 pixel = rgb(screen[static_cast<size_t>(y * 800 + x)]);
      auto found = counts.find(pixel);
      if (found == counts.end()) continue;
      if (found->second == 0) extents[pixel] = {x, y, x, y};
      found->second++;
      SDL_Rect& e = extents[pixel];
      e = {std::min(e.x, x), std::min(e.y, y), std::max(e.w, x), std::max(e.h, y)};
    }
  }
  std::map<Uint32, Patch> result;
  for (auto& [colour, count] : counts) {
    if (count == 0) continue;
    SDL_Rect e = extents[colour];
    result[colour] = {count, {e.x, e.y, e.w - e.x + 1, e.h - e.y + 1}};
  }
  return result;
}

// What one frame of the attack drew.
struct View {
  int64_t frame;
  int phase;         // after the frame
  int cursor;        // 0 none, 1 "spr_targetchoice_0", 2 "spr_targetchoice_1", -1 both
  SDL_Rect cursorAt;
  bool bar;          // the whole bar, less what the cursor covers
  int slice;         // -1 none, -2 more than one
  SDL_Rect sliceAt;
  bool miss;
  SDL_Rect missAt;
  bool sliceSound;
};

bool inside(int x, int y, SDL_Rect r) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }

// The bar shows whole: its colour fills its rectangle wherever the cursor or
// the heart (drawn over it) are not, and shows nowhere else.
bool wholeBar(const std::vector<Uint32>& screen, const std::map<Uint32, Patch>& shown, SDL_Rect cursor) {
  auto bar = shown.find(BAR);
  if (bar == shown.end()) return false;
  SDL_Rect within{0, 0, 0, 0};
  if (!SDL_IntersectRect(&bar->second.box, &TARGET_BAR, &within) ||
      !SDL_RectEquals(&within, &bar->second.box)) {
    return false;
  }
  SDL_Point size = heartSize();
  SDL_Rect heart{static_cast<int>(heartPos.x), static_cast<int>(heartPos.y), size.x, size.y};
  for (int y = TARGET_BAR.y; y < TARGET_BAR.y + TARGET_BAR.h; y++) {
    for (int x = TARGET_BAR.x; x < TARGET_BAR.x + TARGET_BAR.w; x++) {
      if (inside(x, y, cursor) || inside(x, y, heart)) continue;
      if (rgb(screen[static_cast<size_t>(y * 800 + x)]) != BAR) return false;
    }
  }
  return true;
}

View look() {
  std::vector<Uint32> screen = readScreen();
  std::map<Uint32, Patch> shown = patches(screen);
  View view{};
  view.frame = frameCount - 1;
  view.phase = phase;
  bool c0 = shown.count(CURSOR_0) == 1, c1 = shown.count(CURSOR_1) == 1;
  view.cursor = c0 && c1 ? -1 : c0 ? 1 : c1 ? 2 : 0;
  if (view.cursor > 0) view.cursorAt = shown[c0 ? CURSOR_0 : CURSOR_1].box;
  view.bar = wholeBar(screen, shown, view.cursorAt);
  view.slice = -1;
  for (int k = 0; k < 6; k++) {
    if (shown.count(SLICE[k]) == 0) continue;
    view.slice = view.slice == -1 ? k : -2;
    view.sliceAt = shown[SLICE[k]].box;
  }
  if (shown.count(MISS) == 1) {
    view.miss = true;
    view.missAt = shown[MISS].box;
  }
  for (const std::string& name : playingSounds()) view.sliceSound = view.sliceSound || name == "slice";
  return view;
}

View frameView() {
  haltSounds();
  runFrames(1);
  return look();
}

bool isFlavourText(const std::string& text) {
  for (const std::string& flavour : flavourTexts) {
    if (text == flavour) return true;
  }
  return false;
}

// The target label is open; returns T, the frame whose Enter starts the bar.
int startAttack(double fps, Probes& sizes) {
  startPlayerTurn(fps);
  EXPECT_EQ(phase, PHASE_PLAYER);
  sizes = putProbes();
  pressKey(SDLK_RETURN);  // FIGHT: the target label
  runFrames(2);
  EXPECT_EQ(subState, SUB_SCREEN);
  return pressKey(SDLK_RETURN);
}

std::string describe(const View& v) {
  return "frame " + std::to_string(v.frame) + " cursor " + std::to_string(v.cursor) + " at " +
         std::to_string(v.cursorAt.x) + " bar " + std::to_string(v.bar) + " slice " +
         std::to_string(v.slice) + " sound " + std::to_string(v.sliceSound);
}

}  // namespace

// ---------------------------------------------------------------------------
// The cursor runs off the left end: a miss.
// ---------------------------------------------------------------------------

TEST(AttackBar, NeverStoppedTheCursorMissesInFrameTPlus104) {
  Probes sizes{};
  int t = startAttack(60, sizes);
  View first = look();
  EXPECT_EQ(first.frame, t);
  EXPECT_EQ(first.cursor, 1);
  EXPECT_EQ(first.cursorAt.x, 660) << "the cursor moves in the frame the bar starts";
  EXPECT_EQ(first.cursorAt.y, 316);
  EXPECT_EQ(first.cursorAt.w, sizes.cursor.x);
  EXPECT_EQ(first.cursorAt.h, sizes.cursor.y);
  EXPECT_TRUE(first.bar);

  for (int k = 1; k <= 104; k++) {
    View v = frameView();
    ASSERT_EQ(v.cursor, 1) << describe(v);
    ASSERT_EQ(v.cursorAt.x, 660 - 5 * k) << describe(v);
    ASSERT_TRUE(v.bar) << describe(v);
    ASSERT_EQ(v.slice, -1) << describe(v);
    ASSERT_FALSE(v.miss) << describe(v);
    ASSERT_FALSE(v.sliceSound) << describe(v);
    ASSERT_EQ(v.phase, k < 104 ? PHASE_PLAYER : PHASE_ENEMY) << describe(v);
  }
  // Frame T + 104, with the cursor at 140, was the miss.
  EXPECT_EQ(phase, PHASE_ENEMY);
  EXPECT_EQ(subState, SUB_CHOOSING);
  EXPECT_EQ(turn, 2);
  EXPECT_FALSE(attackLocked);
  EXPECT_TRUE(missShown);
  EXPECT_EQ(missFrame, t + 104);
  EXPECT_EQ(dialogueStartFrame, t + 104);
  EXPECT_TRUE(isFlavourText(dialogueText)) << dialogueText;

  // The label shows above the enemy from the next frame, for 31 frames.
  for (int k = 105; k <= 136; k++) {
    View v = frameView();
    EXPECT_FALSE(v.bar) << describe(v);
    EXPECT_EQ(v.cursor, 0) << describe(v);
    EXPECT_EQ(v.miss, k <= 135) << describe(v);
    if (v.miss) {
      EXPECT_EQ(v.missAt.x, 335);
      EXPECT_EQ(v.missAt.y, 80);
      EXPECT_EQ(v.missAt.w, sizes.miss.x);
      EXPECT_EQ(v.missAt.h, sizes.miss.y);
    }
  }
  EXPECT_FALSE(missShown);
  EXPECT_EQ(turn, 2);
}

// ---------------------------------------------------------------------------
// The cursor is stopped: blink, sound, slice pictures, end, at several rates.
// ---------------------------------------------------------------------------

struct RateCase {
  const char* name;
  double fps;
  int lastBlinkE;  // the cursor blinks for E = 0 to this
  int soundE;      // the first E of at least F / 2: the "slice" sound, once
  std::array<std::pair<int, int>, 6> slices;  // first and last E of each picture
  int endE;
  int blinkPeriod;
  int firstSecondForm;  // the first frameCount % period that shows "spr_targetchoice_1"
};

static std::ostream& operator<<(std::ostream& out, const RateCase& c) { return out << c.name; }

// What frame E of a stopped attack must show at this rate.
static int expectedSlice(const RateCase& c, int e) {
  for (int k = 0; k < 6; k++) {
    if (e >= c.slices[static_cast<size_t>(k)].first && e <= c.slices[static_cast<size_t>(k)].second) return k;
  }
  return -1;
}

static int expectedCursor(const RateCase& c, int e, int64_t frame) {
  if (e > c.lastBlinkE) return 0;
  return frame % c.blinkPeriod < c.firstSecondForm ? 1 : 2;
}

// Runs the stopped attack from its lock frame L to its end and checks every
// frame, then the first frame of the enemy's turn.
static void checkStoppedAttack(const RateCase& c, const Probes& sizes, int lockFrame, int cursorX) {
  View lock = look();
  ASSERT_EQ(lock.frame, lockFrame);
  EXPECT_TRUE(attackLocked);
  EXPECT_EQ(attackLockFrame, lockFrame);
  std::vector<View> views = {lock};
  for (int e = 1; e <= c.endE; e++) views.push_back(frameView());
  for (int e = 0; e <= c.endE; e++) {
    const View& v = views[static_cast<size_t>(e)];
    SCOPED_TRACE("E " + std::to_string(e) + ": " + describe(v));
    EXPECT_TRUE(v.bar);
    EXPECT_FALSE(v.miss);
    EXPECT_EQ(v.cursor, expectedCursor(c, e, v.frame));
    if (v.cursor != 0) {
      EXPECT_EQ(v.cursorAt.x, cursorX);
      EXPECT_EQ(v.cursorAt.y, 316);
      EXPECT_EQ(v.cursorAt.w, sizes.cursor.x) << "both forms at the first form's size";
      EXPECT_EQ(v.cursorAt.h, sizes.cursor.y);
    }
    EXPECT_EQ(v.sliceSound, e == c.soundE);
    EXPECT_EQ(v.slice, expectedSlice(c, e));
    if (v.slice >= 0) {
      EXPECT_EQ(v.sliceAt.x, 389);
      EXPECT_EQ(v.sliceAt.y, 108);
      EXPECT_EQ(v.sliceAt.w, sizes.slice.x) << "every picture at the first picture's size";
      EXPECT_EQ(v.sliceAt.h, sizes.slice.y);
    }
    EXPECT_EQ(v.phase, e < c.endE ? PHASE_PLAYER : PHASE_ENEMY);
  }
  // The frame E = endE ended the attack.
  int endFrame = lockFrame + c.endE;
  EXPECT_EQ(phase, PHASE_ENEMY);
  EXPECT_EQ(subState, SUB_CHOOSING);
  EXPECT_EQ(turn, 2);
  EXPECT_FALSE(attackLocked);
  EXPECT_FALSE(missShown);
  EXPECT_EQ(dialogueStartFrame, endFrame);
  EXPECT_TRUE(isFlavourText(dialogueText)) << dialogueText;

  // The next frame is the enemy's: small box, no bar, the heart at (394, 366).
  View next = frameView();
  EXPECT_FALSE(next.sliceSound) << "the slice sounds once per attack";
  EXPECT_FALSE(next.bar);
  EXPECT_EQ(next.cursor, 0);
  EXPECT_EQ(next.slice, -1);
  EXPECT_EQ(heartPos.x, 394.0f);
  EXPECT_EQ(heartPos.y, 366.0f);
  EXPECT_EQ(rgb(pixelAt(329, 289)), 0xFFFFFFu) << "the enemy-turn box's border";
  SDL_Point heart = heartSize();
  int red = 0;
  for (int y = 366; y < 366 + heart.y; y++) {
    for (int x = 394; x < 394 + heart.x; x++) red += rgb(pixelAt(x, y)) == HEART_RED ? 1 : 0;
  }
  EXPECT_GT(red, 0) << "the heart is not drawn at (394, 366)";
}

class Stopped : public testing::TestWithParam<RateCase> {};

TEST_P(Stopped, BlinksSlicesAndEndsOnTheseFrames) {
  const RateCase& c = GetParam();
  Probes sizes{};
  startAttack(c.fps, sizes);
  runFrames(11);
  View before = frameView();
  ASSERT_EQ(before.cursor, 1);
  int lockFrame = pressKey(SDLK_RETURN);
  ASSERT_EQ(lockFrame, before.frame + 1);
  // The stopped cursor stands where the frame before the lock left it.
  checkStoppedAttack(c, sizes, lockFrame, before.cursorAt.x);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, Stopped,
    testing::Values(
        RateCase{"Sixty", 60, 29, 30, {{{31, 35}, {36, 40}, {41, 45}, {46, 49}, {50, 55}, {56, 60}}}, 61, 10, 6},
        // F / 2 is 37.5: no frame has it; the sound starts on the first frame
        // past it, with the first picture. Bounds 43.75, 50, 56.25,
        // 62.49999999999999, 68.75, 75.
        RateCase{"SeventyFive", 75, 37, 38, {{{38, 43}, {44, 50}, {51, 56}, {57, 62}, {63, 68}, {69, 75}}}, 76, 12, 7},
        // F / 2 is 12.5: the sound at E = 13. Bounds 14.583333333333334,
        // 16.666666666666664, 18.75, 20.833333333333332, 22.916666666666668, 25.
        RateCase{"TwentyFive", 25, 12, 13, {{{13, 14}, {15, 16}, {17, 18}, {19, 20}, {21, 22}, {23, 25}}}, 26, 4, 3},
        // F / 2 is 6.25: the sound at E = 7; one frame per picture. The blink
        // period is 2 frames and both show the first form (R < 1.04).
        RateCase{"TwelveAndAHalf", 12.5, 6, 7, {{{7, 7}, {8, 8}, {9, 9}, {10, 10}, {11, 11}, {12, 12}}}, 13, 2, 2},
        // Bounds 17.5, 20, 22.5, 24.999999999999996, 27.500000000000004, 30.
        RateCase{"Thirty", 30, 14, 15, {{{16, 17}, {18, 20}, {21, 22}, {23, 24}, {25, 27}, {28, 30}}}, 31, 5, 3}),
    caseName<RateCase>);

// Where the cursor stops changes nothing but where the stopped cursor shows:
// the same frames blink, sound, slice and end.
struct StopCase {
  const char* name;
  int framesAfterT;  // the lock frame is T + this
  int cursorX;
};

static std::ostream& operator<<(std::ostream& out, const StopCase& c) { return out << c.name; }

class StopPlace : public testing::TestWithParam<StopCase> {};

TEST_P(StopPlace, GivesTheSameAnimationAndOutcome) {
  const StopCase& c = GetParam();
  const RateCase sixty{"Sixty", 60, 29, 30, {{{31, 35}, {36, 40}, {41, 45}, {46, 49}, {50, 55}, {56, 60}}}, 61, 10, 6};
  Probes sizes{};
  int t = startAttack(60, sizes);
  runUntilFrame(t + c.framesAfterT);
  int lockFrame = pressKey(SDLK_RETURN);
  ASSERT_EQ(lockFrame, t + c.framesAfterT);
  checkStoppedAttack(sixty, sizes, lockFrame, c.cursorX);
}

INSTANTIATE_TEST_SUITE_P(Places, StopPlace,
                         testing::Values(StopCase{"AtTheRightEnd", 2, 655},
                                         StopCase{"At600", 13, 600},
                                         StopCase{"InTheMiddle", 60, 365},
                                         StopCase{"At150", 103, 150}),
                         caseName<StopCase>);

// A second Enter while the cursor blinks changes nothing.
TEST(AttackBar, SecondEnterAfterTheStopChangesNothing) {
  Probes sizes{};
  startAttack(60, sizes);
  runFrames(5);
  int lockFrame = pressKey(SDLK_RETURN);
  runFrames(3);
  int again = pressKey(SDLK_RETURN);
  EXPECT_GT(again, lockFrame);
  EXPECT_TRUE(attackLocked);
  EXPECT_EQ(attackLockFrame, lockFrame);
  runUntilFrame(lockFrame + 62);
  EXPECT_EQ(phase, PHASE_ENEMY);
  EXPECT_EQ(turn, 2);
}
