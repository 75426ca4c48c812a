// The shipped art, music, sounds and font, opened with the same libraries
// the game uses: every picture has the format and the size its place on
// the screen needs, every sound decodes without clipping or clicks, the
// music loops cleanly, and the font has the metrics the layout counts on.
// Run from the repository root.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Loads the game's pictures, sounds, music, font and font licence from disk and checks them
// against fixed numbers for the layout and the mix. Three fixtures start the library their tests
// need once per suite and shut it down afterwards. Pictures pass through loadPicture into plain
// RGBA arrays that countIf and alphaSum scan. Sounds go two ways: the file's own bytes are parsed
// for the format they are stored in, while decode gives the converted samples that peakOf, rmsOf
// and clipped measure. The paths are relative to this folder, so the working directory matters.
const std::string RES = "resources/";

// ------------------------------------------------------------ pictures

struct Rgba {
  Uint8 r, g, b, a;
  bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// A picture as plain values, with no SDL surface to free. The pixels lie row by row, w * h of
// them. While loaded is false, w and h are 0 and px is empty, so tests that index pixels assert
// loaded first.
struct Picture {
  bool loaded = false;
  bool rgba32 = false;  // as the file came out of IMG_Load
  int w = 0, h = 0;
  std::vector<Rgba> px;
  // There is no bounds check: x must lie in 0 to w - 1 and y in 0 to h - 1. In a picture 16 wide,
  // (3, 2) is element 2 * 16 + 3 = 35.
  Rgba at(int x, int y) const { return px[static_cast<size_t>(y * w + x)]; }
  // The sum runs from 0 for black to 765 for white and ignores alpha, so a clear pixel stored as
  // 0, 0, 0 counts as dark.
  int brightness(int x, int y) const {
    Rgba p = at(x, y);
    return p.r + p.g + p.b;
  }
};

// Loads a PNG with IMG_Load and copies its pixels out in RGBA order.
Picture loadPicture(const std::string& rel) {
  // A failure is recorded here without ending the test, because a function that returns a value
  // cannot use ASSERT. The caller gets loaded == false and decides whether to stop.
  Picture pic;
  SDL_Surface* s = IMG_Load((RES + rel).c_str());
  if (!s) {
    ADD_FAILURE() << rel << ": " << IMG_GetError();
    return pic;
  }
  // Noted before the conversion below, which gives each picture this format and would hide what
  // the file held.
  pic.rgba32 = s->format->format == SDL_PIXELFORMAT_RGBA32;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!c) {
    ADD_FAILURE() << rel << ": " << SDL_GetError();
    return pic;
  }
  pic.w = c->w;
  pic.h = c->h;
  for (int y = 0; y < c->h; y++) {
    // Rows are stepped by pitch, not by 4 * w, since SDL may pad the end of a surface's rows.
    const Uint8* row = static_cast<const Uint8*>(c->pixels) + y * c->pitch;
    for (int x = 0; x < c->w; x++) {
      const Uint8* p = row + 4 * x;
      pic.px.push_back({p[0], p[1], p[2], p[3]});
    }
  }
  SDL_FreeSurface(c);
  pic.loaded = true;
  return pic;
}

const Rgba WHITE{255, 255, 255, 255};
const Rgba CLEAR{0, 0, 0, 0};

// Counts the pixels of a rectangle that satisfy pred. The rectangle must lie inside the picture,
// because at() does not check. A width of 1 scans one column and a height of 1 one row, which the
// outline and margin tests rely on.
int countIf(const Picture& p, int x0, int y0, int w, int h, bool (*pred)(Rgba)) {
  int n = 0;
  for (int y = y0; y < y0 + h; y++)
    for (int x = x0; x < x0 + w; x++)
      if (pred(p.at(x, y))) n++;
  return n;
}
bool opaque(Rgba p) { return p.a == 255; }
bool visible(Rgba p) { return p.a > 0; }
bool pureWhite(Rgba p) { return p == WHITE; }

// Weighs each pixel by its opacity, so the sum drops when a frame grows fainter even if it covers
// the same pixels. The slice test compares frames this way.
long alphaSum(const Picture& p) {
  long sum = 0;
  for (const Rgba& q : p.px) sum += q.a;
  return sum;
}

// SDL starts with no subsystem, as decoding into surfaces needs neither a window nor a renderer.
// IMG_Init returns the set of formats that are ready, so the PNG bit is masked out of it before
// the check.
class AssetPictures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError();
    ASSERT_NE(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG, 0) << IMG_GetError();
  }
  static void TearDownTestSuite() {
    IMG_Quit();
    SDL_Quit();
  }
};

const char* const BUTTONS[] = {"fightbt", "actbt", "itembt", "mercybt"};

// Both bounds are inclusive, in pixels of the file itself rather than of its size on screen. Equal
// bounds fix a size exactly.
struct SizeRule {
  const char* file;
  int minW, maxW, minH, maxH;
};

// Sizes the layout needs; a range where only "about" is fixed.
const SizeRule SIZE_RULES[] = {
    {"Sprites/qz-heart.png", 16, 16, 16, 16},
    {"Sprites/miss.png", 100, 130, 25, 30},
    {"Sprites/Germany/GermanyR1.png", 75, 150, 75, 150},
    // the cursor stands in the box interior, which is 128 tall
    {"Sprites/UI/Battle/spr_targetchoice_0.png", 10, 18, 128, 128},
    {"Sprites/UI/Battle/spr_targetchoice_1.png", 10, 18, 128, 128},
    {"Sprites/UI/Battle/spr_target_0.png", 83, 498, 18, 110},
    {"Sprites/UI/Battle/spr_slice_o_0.png", 4, 86, 20, 112},
    // drawn at (100, 100): inside the window, above the message at y 325
    {"Sprites/UI/spr_gameoverbg_0.png", 200, 600, 80, 220},
    {"Sprites/UI/spr_hpname_0.png", 6, 20, 10, 14},
    {"Sprites/UI/kr.png", 6, 20, 10, 14},
    {"Sprites/UI/Buttons/fightbt_0.png", 100, 120, 38, 46},
};

// The first loop checks the format and that something is visible for the rule files, both forms of
// the four buttons and the six slice frames. The second checks sizes for the rule files alone. A
// file found by two lists is just loaded twice.
TEST_F(AssetPictures, EveryPictureIs32BitRgbaOfTheSizeItsPlaceNeeds) {
  std::vector<std::string> files;
  for (const SizeRule& r : SIZE_RULES) files.push_back(r.file);
  for (const char* b : BUTTONS)
    for (int form : {0, 1}) files.push_back(std::string("Sprites/UI/Buttons/") + b + "_" + std::to_string(form) + ".png");
  for (int k = 0; k < 6; k++) files.push_back("Sprites/UI/Battle/spr_slice_o_" + std::to_string(k) + ".png");

  for (const std::string& f : files) {
    Picture p = loadPicture(f);
    ASSERT_TRUE(p.loaded) << f;
    EXPECT_TRUE(p.rgba32) << f << " is not 32-bit RGBA";
    EXPECT_GT(countIf(p, 0, 0, p.w, p.h, visible), 0) << f << " shows nothing";
  }
  for (const SizeRule& r : SIZE_RULES) {
    Picture p = loadPicture(r.file);
    ASSERT_TRUE(p.loaded) << r.file;
    EXPECT_GE(p.w, r.minW) << r.file;
    EXPECT_LE(p.w, r.maxW) << r.file;
    EXPECT_GE(p.h, r.minH) << r.file;
    EXPECT_LE(p.h, r.maxH) << r.file;
  }
}

// The picture's width and height must divide the drawn size and give the same factor. The target's
// 498 and 110 share no factor but 1 and 2, so it passes at 498 x 110 or 249 x 55 and nothing
// between, although SIZE_RULES would admit more. The enemy passes at 150 x 150 or 75 x 75.
TEST_F(AssetPictures, StretchedPicturesScaleByWholeFactorsSoPixelsStayCrisp) {
  struct Stretch {
    const char* file;
    int drawnW, drawnH;
  };
  for (const Stretch& s : {Stretch{"Sprites/Germany/GermanyR1.png", 150, 150},
                           Stretch{"Sprites/UI/Battle/spr_target_0.png", 498, 110}}) {
    Picture p = loadPicture(s.file);
    ASSERT_TRUE(p.loaded) << s.file;
    EXPECT_EQ(s.drawnW % p.w, 0) << s.file << " is " << p.w << " wide";
    EXPECT_EQ(s.drawnH % p.h, 0) << s.file << " is " << p.h << " tall";
    EXPECT_EQ(s.drawnW / p.w, s.drawnH / p.h) << s.file << " would be stretched unevenly";
  }
}

// Pixels are compared with all four channels, so a clear pixel must also be stored as 0, 0, 0: one
// with white colour and alpha 0 counts as other. The ink share catches an almost empty picture;
// for a 16 x 16 heart, 0.6 * 256 truncates to at least 153 white pixels.
TEST_F(AssetPictures, RecolouredPicturesAreOnlyOpaqueWhiteOrFullyClear) {
  struct Rule {
    const char* file;
    double minInk;  // the share of white pixels
  };
  for (const Rule& r : {Rule{"Sprites/miss.png", 0.25}, Rule{"Sprites/qz-heart.png", 0.6}}) {
    Picture p = loadPicture(r.file);
    ASSERT_TRUE(p.loaded) << r.file;
    int white = 0, other = 0;
    for (const Rgba& q : p.px) {
      if (q == WHITE) white++;
      else if (!(q == CLEAR)) other++;
    }
    EXPECT_EQ(other, 0) << r.file << ": pixels the recolouring would leave white-ish or half-clear";
    EXPECT_GE(white, static_cast<int>(r.minInk * p.w * p.h)) << r.file;
  }
}

// Mirroring is judged on alpha alone, each left column against its partner on the right. The first
// and last rows holding opaque pixels are then searched for, so clear rows above or below the
// heart do not matter: the last has at most two opaque pixels, and the row three below the first
// spans the full width.
TEST_F(AssetPictures, HeartIsSymmetricAndPointsDown) {
  Picture p = loadPicture("Sprites/qz-heart.png");
  ASSERT_TRUE(p.loaded);
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w / 2; x++)
      EXPECT_EQ(p.at(x, y).a, p.at(p.w - 1 - x, y).a) << "at " << x << "," << y;
  // widest near the top, a point at the bottom
  int top = 0, bottom = p.h - 1;
  while (top < p.h && countIf(p, 0, top, p.w, 1, opaque) == 0) top++;
  while (bottom > 0 && countIf(p, 0, bottom, p.w, 1, opaque) == 0) bottom--;
  EXPECT_LE(countIf(p, 0, bottom, p.w, 1, opaque), 2);
  EXPECT_EQ(countIf(p, 0, top + 3, p.w, 1, opaque), p.w);
}

// The heart sits 10 px right of and 12 px below a button's corner.
const int SLOT_X = 10, SLOT_Y = 12, SLOT = 16;

// The place covers columns 10 to 25 and rows 12 to 27. In the highlighted form even a faint pixel
// there fails, while the plain form needs at least 40 of the 256 fully opaque.
TEST_F(AssetPictures, HighlightedButtonsLeaveTheHeartPlaceClearAndPlainOnesShowTheirIcon) {
  for (const char* b : BUTTONS) {
    std::string base = std::string("Sprites/UI/Buttons/") + b;
    Picture plain = loadPicture(base + "_0.png");
    Picture lit = loadPicture(base + "_1.png");
    ASSERT_TRUE(plain.loaded && lit.loaded) << b;
    // These must stop the test, since countIf would otherwise read past the pixels of a picture
    // smaller than 26 x 28.
    ASSERT_GE(lit.w, SLOT_X + SLOT);
    ASSERT_GE(lit.h, SLOT_Y + SLOT);
    EXPECT_EQ(countIf(lit, SLOT_X, SLOT_Y, SLOT, SLOT, visible), 0) << b << "_1 covers the heart";
    EXPECT_GE(countIf(plain, SLOT_X, SLOT_Y, SLOT, SLOT, opaque), 40) << b << "_0 has no icon";
  }
}

TEST_F(AssetPictures, ButtonsShareOneSizeAndOneShapeOutsideTheHeartPlace) {
  Picture first = loadPicture("Sprites/UI/Buttons/fightbt_0.png");
  ASSERT_TRUE(first.loaded);
  for (const char* b : BUTTONS) {
    std::string base = std::string("Sprites/UI/Buttons/") + b;
    Picture plain = loadPicture(base + "_0.png");
    Picture lit = loadPicture(base + "_1.png");
    ASSERT_TRUE(plain.loaded && lit.loaded) << b;
    EXPECT_EQ(plain.w, first.w) << b;
    EXPECT_EQ(plain.h, first.h) << b;
    // Fatal, unlike the comparisons with the first button, because the loop below reads the
    // highlighted form at the plain form's coordinates.
    ASSERT_EQ(lit.w, plain.w) << b;
    ASSERT_EQ(lit.h, plain.h) << b;
    // highlighting changes the colour, not where the frame and the word are
    int moved = 0;
    for (int y = 0; y < plain.h; y++)
      for (int x = 0; x < plain.w; x++) {
        bool inSlot = x >= SLOT_X && x < SLOT_X + SLOT && y >= SLOT_Y && y < SLOT_Y + SLOT;
        // Alpha alone is compared, so a new colour is accepted but an outline or letter that
        // shifts by one pixel is counted.
        if (!inSlot && plain.at(x, y).a != lit.at(x, y).a) moved++;
      }
    EXPECT_EQ(moved, 0) << b << ": the highlighted form is shaped differently";
  }
}

// The colour used most among a picture's opaque pixels.
Rgba mainColour(const Picture& p) {
  // A tally kept as a list and searched linearly, which suits pictures of few colours. Pixels that
  // are not fully opaque are skipped, so soft edges do not compete. On a tie the colour met first
  // wins, as max_element returns the first of equal maxima.
  std::vector<std::pair<Uint32, int>> counts;
  for (const Rgba& q : p.px) {
    if (q.a != 255) continue;
    // Packs the colour as 0xRRGGBB: 255, 128, 0 becomes 0xFF8000. The casts at the return take it
    // apart again by keeping the low byte after each shift.
    Uint32 key = static_cast<Uint32>(q.r) << 16 | static_cast<Uint32>(q.g) << 8 | q.b;
    auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == key; });
    if (it == counts.end()) counts.push_back({key, 1});
    else it->second++;
  }
  auto best = std::max_element(counts.begin(), counts.end(),
                               [](const auto& a, const auto& b) { return a.second < b.second; });
  // Reached when there was no opaque pixel, including after a failed load. The result has red 0,
  // so the button colour test, which does not look at loaded, still fails on its red limit.
  if (best == counts.end()) return CLEAR;
  return {static_cast<Uint8>(best->first >> 16), static_cast<Uint8>(best->first >> 8),
          static_cast<Uint8>(best->first), 255};
}

TEST_F(AssetPictures, PlainButtonsAreWarmOrangeAndHighlightedOnesYellow) {
  for (const char* b : BUTTONS) {
    std::string base = std::string("Sprites/UI/Buttons/") + b;
    Rgba plain = mainColour(loadPicture(base + "_0.png"));
    Rgba lit = mainColour(loadPicture(base + "_1.png"));
    EXPECT_GE(plain.r, 200) << b << "_0";
    EXPECT_GE(plain.g, 80) << b << "_0";
    EXPECT_LE(plain.g, 170) << b << "_0";
    EXPECT_LE(plain.b, 80) << b << "_0";
    EXPECT_GE(lit.r, 200) << b << "_1";
    EXPECT_GE(lit.g, 200) << b << "_1";
    EXPECT_LE(lit.b, 120) << b << "_1";
  }
}

// The positions are shares of the side, so the test holds at either size the enemy may have. The
// picture has to be square first, since n stands for both width and height from here on.
TEST_F(AssetPictures, EnemyIsARoundBallInBlackRedAndGoldBandsWithWhiteEyes) {
  Picture p = loadPicture("Sprites/Germany/GermanyR1.png");
  ASSERT_TRUE(p.loaded);
  ASSERT_EQ(p.w, p.h);
  const int n = p.w;
  // round: the corners are clear and the ball covers about pi/4 of the square
  for (int c : {0, n - 1}) {
    EXPECT_EQ(p.at(c, 0).a, 0);
    EXPECT_EQ(p.at(c, n - 1).a, 0);
  }
  // A circle touching all four sides covers pi/4, about 0.785, of its square; the tolerance admits
  // roughly 0.725 to 0.845. The cast comes before the division, which would otherwise be done in
  // integers and give 0 or 1.
  double cover = static_cast<double>(countIf(p, 0, 0, n, n, opaque)) / (n * n);
  EXPECT_NEAR(cover, 3.14159 / 4.0, 0.06);
  // the bands, read down the middle column between the eyes
  const int x = n / 2;
  // Integer arithmetic picks the rows: 13, 39 and 63 for a side of 75, or 27, 78 and 126 for 150.
  Rgba top = p.at(x, n * 18 / 100), mid = p.at(x, n * 52 / 100), low = p.at(x, n * 84 / 100);
  EXPECT_LT(std::max({top.r, top.g, top.b}), 110) << "top band is not black";
  EXPECT_GT(mid.r, 150);
  EXPECT_LT(mid.g, 90);
  EXPECT_LT(mid.b, 90);
  EXPECT_GT(low.r, 170);
  EXPECT_GT(low.g, 110);
  EXPECT_LT(low.b, 90);
  // Red is high in both lower bands, so it is the step in green that tells gold from red.
  EXPECT_GT(low.g, mid.g + 60) << "bottom band is not gold";
  // a dark outline: the outermost opaque pixel of the middle row, both sides
  int left = 0, right = n - 1;
  while (p.at(left, n / 2).a == 0) left++;
  while (p.at(right, n / 2).a == 0) right--;
  EXPECT_LT(p.brightness(left, n / 2), 90);
  EXPECT_LT(p.brightness(right, n / 2), 90);
  // two white eyes, one in each half, in the upper two thirds
  int eyesLeft = countIf(p, 0, 0, n / 2, n * 2 / 3, pureWhite);
  // Written as n - n / 2 so that an odd side leaves no column out: for 75 the left half has 37
  // columns and the right 38. The rows end at n * 2 / 3, which is 50 there, and the check of the
  // lower third starts on that same row.
  int eyesRight = countIf(p, n / 2, 0, n - n / 2, n * 2 / 3, pureWhite);
  EXPECT_GE(eyesLeft, 20);
  EXPECT_GE(eyesRight, 20);
  EXPECT_EQ(countIf(p, 0, n * 2 / 3, n, n - n * 2 / 3, pureWhite), 0);
}

TEST_F(AssetPictures, TargetIsADarkFieldInAWhiteFrameBrighteningTowardItsCentreLine) {
  Picture p = loadPicture("Sprites/UI/Battle/spr_target_0.png");
  ASSERT_TRUE(p.loaded);
  for (int x = 0; x < p.w; x++) {
    EXPECT_EQ(p.at(x, 0), WHITE) << x;
    EXPECT_EQ(p.at(x, p.h - 1), WHITE) << x;
  }
  for (int y = 0; y < p.h; y++) {
    EXPECT_EQ(p.at(0, y), WHITE) << y;
    EXPECT_EQ(p.at(p.w - 1, y), WHITE) << y;
  }
  EXPECT_EQ(countIf(p, 0, 0, p.w, p.h, opaque), p.w * p.h) << "the bar has holes";
  // For an even width this is the left one of the two middle columns: 248 for a width of 498. The
  // centre line has to cover it.
  const int cx = (p.w - 1) / 2, cy = p.h / 2;
  EXPECT_EQ(p.at(cx, cy), WHITE) << "no centre line";
  EXPECT_LT(p.brightness(3, cy), 200) << "the field is not dark";
  // brightness rises toward the centre, band by band, on both sides
  // (a thin dark seam between bands is allowed: compare band by band)
  auto bandPeaks = [&](int from, int to, int stepSign) {
    // Walks along the middle row from one edge towards the centre and keeps the brightest pixel of
    // each run of 12. A seam narrower than that cannot lower a peak. A last run shorter than 12 is
    // dropped: at width 498 the left side has 246 columns, giving 20 peaks with 6 columns left
    // over. The walk ends on x == to, so stepSign must lead from one to the other.
    std::vector<int> peaks;
    int best = -1, run = 0;
    for (int x = from; x != to; x += stepSign) {
      best = std::max(best, p.brightness(x, cy));
      if (++run == 12) {
        peaks.push_back(best);
        best = -1;
        run = 0;
      }
    }
    return peaks;
  };
  for (int side : {1, -1}) {
    // Both walks start two pixels inside the edge, clear of the white outermost column, and stop
    // before the centre column. Either would otherwise put a white pixel into a peak and spoil the
    // comparison.
    std::vector<int> peaks = side == 1 ? bandPeaks(2, cx, 1) : bandPeaks(p.w - 3, cx, -1);
    ASSERT_GE(peaks.size(), 4u);
    for (size_t i = 1; i < peaks.size(); i++) EXPECT_GE(peaks[i], peaks[i - 1]) << "side " << side << " step " << i;
    EXPECT_GT(peaks.back(), peaks.front() + 300);
  }
}

// The two forms must add up to 255 in each colour channel at each pixel while both stay opaque, so
// black and white swap places. The three sample points fix which form is which: white at the left
// edge and the top, black in the middle of the plain one.
TEST_F(AssetPictures, CursorIsWhiteWithABlackCoreAndItsBlinkTheInverse) {
  Picture plain = loadPicture("Sprites/UI/Battle/spr_targetchoice_0.png");
  Picture lit = loadPicture("Sprites/UI/Battle/spr_targetchoice_1.png");
  ASSERT_TRUE(plain.loaded && lit.loaded);
  ASSERT_EQ(plain.w, lit.w);
  ASSERT_EQ(plain.h, lit.h);
  const Rgba black{0, 0, 0, 255};
  EXPECT_EQ(plain.at(0, plain.h / 2), WHITE);
  EXPECT_EQ(plain.at(plain.w / 2, plain.h / 2), black);
  EXPECT_EQ(plain.at(plain.w / 2, 0), WHITE);
  for (int y = 0; y < plain.h; y++)
    for (int x = 0; x < plain.w; x++) {
      Rgba a = plain.at(x, y), b = lit.at(x, y);
      ASSERT_EQ(a.a, 255) << x << "," << y;
      ASSERT_EQ(b.a, 255) << x << "," << y;
      EXPECT_EQ(a.r + b.r, 255) << x << "," << y;
      EXPECT_EQ(a.g + b.g, 255) << x << "," << y;
      EXPECT_EQ(a.b + b.b, 255) << x << "," << y;
    }
}

// The frames are drawn at one corner, so frame 0's size limits them all: 475 - 389 allows 86
// pixels across and 220 - 108 allows 112 down, the same limits as in SIZE_RULES.
TEST_F(AssetPictures, SliceFramesShareFrameZerosSizeOverTheEnemyAndAppearGrowFlashFade) {
  std::vector<Picture> frames;
  for (int k = 0; k < 6; k++) {
    frames.push_back(loadPicture("Sprites/UI/Battle/spr_slice_o_" + std::to_string(k) + ".png"));
    ASSERT_TRUE(frames.back().loaded) << k;
    EXPECT_EQ(frames[static_cast<size_t>(k)].w, frames[0].w) << k;
    EXPECT_EQ(frames[static_cast<size_t>(k)].h, frames[0].h) << k;
  }
  // drawn at (389, 108) over the enemy, which fills x 325-475, y 70-220
  EXPECT_LE(389 + frames[0].w, 475);
  EXPECT_LE(108 + frames[0].h, 220);
  // the cut is centred on the enemy within a few pixels
  long sx = 0, sy = 0, sa = 0;
  // The position is judged on frame 2, the last one before the flash. Its centre is the mean pixel
  // position weighted by alpha, so faint edges pull less than solid ones. The target point (400,
  // 145) is the middle of the enemy's rectangle, which asks for a mean x of at most 23 and a mean
  // y of 22 to 52 within the picture.
  const Picture& full = frames[2];
  for (int y = 0; y < full.h; y++)
    for (int x = 0; x < full.w; x++) {
      long a = full.at(x, y).a;
      sx += a * x;
      sy += a * y;
      sa += a;
    }
  // Stops on a fully clear frame before its alpha sum is used as a divisor.
  ASSERT_GT(sa, 0);
  EXPECT_NEAR(389.0 + static_cast<double>(sx) / static_cast<double>(sa), 400.0, 12.0);
  EXPECT_NEAR(108.0 + static_cast<double>(sy) / static_cast<double>(sa), 145.0, 15.0);
  // Opacity must rise strictly through frame 3 and fall strictly after it, and the last frame must
  // still show something.
  long ink[6];
  for (size_t k = 0; k < 6; k++) ink[k] = alphaSum(frames[k]);
  EXPECT_LT(ink[0], ink[1]) << "does not grow";
  EXPECT_LT(ink[1], ink[2]) << "does not grow";
  EXPECT_LT(ink[2], ink[3]) << "no flash";
  EXPECT_GT(ink[3], ink[4]) << "does not fade";
  EXPECT_GT(ink[4], ink[5]) << "does not fade";
  EXPECT_GT(ink[5], 0);
}

// The one-pixel border must be fully clear on all four sides, so no letter is cut off by the
// picture's edge. Pure white has to exceed a third of the visible pixels, which leaves room for
// softened letter edges.
TEST_F(AssetPictures, GameOverTitleIsWhiteLettersInAClearFrameAboveTheMessage) {
  Picture p = loadPicture("Sprites/UI/spr_gameoverbg_0.png");
  ASSERT_TRUE(p.loaded);
  EXPECT_LE(100 + p.h, 325) << "would cover the message at y 325";
  EXPECT_LE(100 + p.w, 800) << "runs off the window";
  EXPECT_EQ(countIf(p, 0, 0, p.w, 1, visible), 0);
  EXPECT_EQ(countIf(p, 0, p.h - 1, p.w, 1, visible), 0);
  EXPECT_EQ(countIf(p, 0, 0, 1, p.h, visible), 0);
  EXPECT_EQ(countIf(p, p.w - 1, 0, 1, p.h, visible), 0);
  int ink = countIf(p, 0, 0, p.w, p.h, visible);
  EXPECT_GT(countIf(p, 0, 0, p.w, p.h, pureWhite), ink / 3) << "the letters are not white";
  EXPECT_LT(ink, p.w * p.h / 2) << "not letters on a clear ground";
  // centred in the window: as much clear to the left as to the right
  int left = 0, right = 0;
  while (left < p.w && countIf(p, left, 0, 1, p.h, visible) == 0) left++;
  while (right < p.w && countIf(p, p.w - 1 - right, 0, 1, p.h, visible) == 0) right++;
  // Measures the middle of the letters, not of the picture, because the picture is drawn from x
  // 100. At 600 wide, equal margins of 20 give 100 + 20 + 560 / 2 = 400. A picture 400 wide would
  // need its letters centred near its own x 300.
  EXPECT_NEAR(100.0 + left + (p.w - left - right) / 2.0, 400.0, 8.0);
}

TEST_F(AssetPictures, HpAndKrLabelsAreSmallWhiteLettersThatFitBesideTheBar) {
  // The status line: the 168 px name label from x 137, 20 px, the HP label
  // at y 470, then the bar from x 345, y 464, 20 px tall.
  for (const char* f : {"Sprites/UI/spr_hpname_0.png", "Sprites/UI/kr.png"}) {
    Picture p = loadPicture(f);
    ASSERT_TRUE(p.loaded) << f;
    // The label starts at 325, so 20 pixels remain before the bar. Below, 484 - 470 leaves 14 in
    // height; both match the upper limits in SIZE_RULES.
    EXPECT_LE(137 + 168 + 20 + p.w, 345) << f << " would run into the bar";
    EXPECT_LE(470 + p.h, 464 + 20) << f << " hangs below the bar";
    int ink = countIf(p, 0, 0, p.w, p.h, visible);
    EXPECT_GT(ink, 20) << f;
    // Equal counts mean that each visible pixel is fully opaque white, so soft edges are not
    // allowed here, unlike in the game over title.
    EXPECT_EQ(countIf(p, 0, 0, p.w, p.h, pureWhite), ink) << f << " is not white";
  }
  Picture hp = loadPicture("Sprites/UI/spr_hpname_0.png");
  Picture kr = loadPicture("Sprites/UI/kr.png");
  EXPECT_FALSE(hp.px == kr.px) << "HP and KR are the same picture";
}

// ------------------------------------------------------------- sounds

std::vector<Uint8> readFile(const std::string& path) {
  // A file that cannot be opened gives an empty vector rather than an error, so the callers find
  // out from the size or the content.
  std::ifstream in(path, std::ios::binary);
  return std::vector<Uint8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// Needs four bytes from at onwards; the caller checks that. Each byte is widened before its shift,
// as a high byte shifted by 24 would not fit a signed int. The bytes 22 56 00 00 in hex give
// 0x5622, which is 22050.
Uint32 le32(const std::vector<Uint8>& d, size_t at) {
  return static_cast<Uint32>(d[at]) | static_cast<Uint32>(d[at + 1]) << 8 | static_cast<Uint32>(d[at + 2]) << 16 |
         static_cast<Uint32>(d[at + 3]) << 24;
}
Uint16 le16(const std::vector<Uint8>& d, size_t at) {
  return static_cast<Uint16>(d[at] | d[at + 1] << 8);
}

// The values mean something only when ok is true: both a format chunk and a data chunk that fits
// inside the file were found.
struct WavInfo {
  bool ok = false;
  Uint16 format = 0, channels = 0, bits = 0;
  Uint32 rate = 0, dataBytes = 0;
};

// Reads the RIFF chunks of a WAV file: its fmt chunk and the size of its data.
WavInfo readWavHeader(const std::string& path) {
  WavInfo w;
  std::vector<Uint8> d = readFile(path);
  if (d.size() < 12 || std::string(d.begin(), d.begin() + 4) != "RIFF" ||
      std::string(d.begin() + 8, d.begin() + 12) != "WAVE")
    return w;
  bool fmt = false, data = false;
  // Each chunk is a four-letter name, a 32-bit size and then its body, so eight bytes must remain
  // for another one. Chunks with other names are stepped over.
  for (size_t at = 12; at + 8 <= d.size();) {
    std::string id(d.begin() + static_cast<long>(at), d.begin() + static_cast<long>(at) + 4);
    Uint32 size = le32(d, at + 4);
    if (id == "fmt " && size >= 16 && at + 8 + 16 <= d.size()) {
      w.format = le16(d, at + 8);
      w.channels = le16(d, at + 10);
      w.rate = le32(d, at + 12);
      w.bits = le16(d, at + 22);
      fmt = true;
    } else if (id == "data") {
      w.dataBytes = size;
      // A data chunk that claims more bytes than the file holds leaves this false, so a truncated
      // file is reported as unreadable.
      data = at + 8 + size <= d.size();
    }
    // The size leaves out the header and the padding byte that follows a body of odd length. A
    // 16-byte format chunk at 12 puts the next chunk at 36; without the padding, an odd chunk
    // would throw off all later names.
    at += 8 + size + (size & 1);
  }
  w.ok = fmt && data;
  return w;
}

// A sound decoded by SDL_mixer into the device format: S16, stereo, 22050 Hz.
struct Decoded {
  bool ok = false;
  std::vector<Sint16> samples;  // interleaved left, right
  // Divided by two because a moment in time takes two samples, one for each channel.
  double seconds() const { return static_cast<double>(samples.size()) / 2.0 / 22050.0; }
};

class AssetAudio : public ::testing::Test {
 protected:
  // The device must be open before anything is decoded, since Mix_LoadWAV converts to its format.
  // The opened format is then queried and asserted, because the sample counts and durations in
  // these tests are written for 22050 Hz, 16-bit stereo.
  static void SetUpTestSuite() {
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    Mix_Init(MIX_INIT_OGG);
    ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 2048), 0) << Mix_GetError();
    int rate = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_EQ(Mix_QuerySpec(&rate, &format, &channels), 1);
    ASSERT_EQ(rate, 22050);
    ASSERT_EQ(format, AUDIO_S16LSB);
    ASSERT_EQ(channels, 2);
  }
  static void TearDownTestSuite() {
    Mix_CloseAudio();
    Mix_Quit();
    SDL_Quit();
  }
  // Serves the music as well as the effects: Mix_LoadWAV also reads Ogg and decodes the whole file
  // into memory. The samples are copied out before the chunk and its buffer are freed.
  static Decoded decode(const std::string& rel) {
    Decoded d;
    Mix_Chunk* chunk = Mix_LoadWAV((RES + rel).c_str());
    if (!chunk) {
      ADD_FAILURE() << rel << ": " << Mix_GetError();
      return d;
    }
    const Sint16* s = reinterpret_cast<const Sint16*>(chunk->abuf);
    // alen counts bytes and each sample takes two.
    d.samples.assign(s, s + chunk->alen / 2);
    Mix_FreeChunk(chunk);
    d.ok = true;
    return d;
  }
};

// The range is half open, is cut at the end of the data and counts single samples, so 0 to 2 is
// the first left and right pair. The result is a share of full scale: -32768 gives exactly 1.0.
double peakOf(const std::vector<Sint16>& s, size_t from, size_t to) {
  int peak = 0;
  for (size_t i = from; i < to && i < s.size(); i++) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
  return peak / 32768.0;
}
// The root of the mean square, a measure of loudness over a stretch rather than of its highest
// point. An empty range gives 0 instead of dividing by zero.
double rmsOf(const std::vector<Sint16>& s, size_t from, size_t to) {
  double sum = 0;
  size_t n = 0;
  for (size_t i = from; i < to && i < s.size(); i++, n++) sum += static_cast<double>(s[i]) * s[i];
  return n ? std::sqrt(sum / static_cast<double>(n)) / 32768.0 : 0.0;
}
// Full scale is 0 dB and 0.01 is -40 dB. The floor keeps log10 away from zero, so complete silence
// reads -180 dB instead of minus infinity.
double dB(double level) { return 20.0 * std::log10(std::max(level, 1e-9)); }
// Counts samples at either end of the 16-bit range. The tests demand zero, so a single sample that
// touches the limit fails.
int clipped(const std::vector<Sint16>& s) {
  return static_cast<int>(std::count_if(s.begin(), s.end(), [](Sint16 v) { return v == 32767 || v == -32768; }));
}

struct Effect {
  const char* file;
  double minSeconds, maxSeconds;
  double minPeak, maxPeak;  // of full scale
};
const Effect EFFECTS[] = {
    {"Sounds/slice.wav", 0.2, 0.45, 0.25, 0.7},
    {"Sounds/menumove.wav", 0.01, 0.15, 0.1, 0.5},
    {"Sounds/menuconfirm.wav", 0.05, 0.35, 0.15, 0.6},
    // plays up to 50 times a second: at most 40 ms, and soft
    {"Sounds/Voices/uifont.wav", 0.005, 0.040, 0.05, 0.3},
};

// Reads the header from the file's bytes, because decode would return 16-bit stereo whatever the
// file held.
TEST_F(AssetAudio, EffectsAre16BitPcmWavOfTheirLengths) {
  for (const Effect& e : EFFECTS) {
    WavInfo w = readWavHeader(RES + e.file);
    ASSERT_TRUE(w.ok) << e.file << " is not a readable WAV";
    EXPECT_EQ(w.format, 1) << e.file << " is not PCM";
    EXPECT_EQ(w.bits, 16) << e.file;
    EXPECT_TRUE(w.channels == 1 || w.channels == 2) << e.file;
    EXPECT_TRUE(w.rate == 22050 || w.rate == 44100) << e.file;
    // Both are divisors in the next line. There, 1764 data bytes of mono at 22050 Hz come to 1764
    // / 2 / 22050 = 0.04 s.
    ASSERT_GT(w.channels * w.rate, 0u);
    double seconds = w.dataBytes / 2.0 / w.channels / w.rate;
    EXPECT_GE(seconds, e.minSeconds) << e.file;
    EXPECT_LE(seconds, e.maxSeconds) << e.file;
  }
}

TEST_F(AssetAudio, EffectsDecodeWithoutClippingAndStartAndEndAtSilence) {
  for (const Effect& e : EFFECTS) {
    Decoded d = decode(e.file);
    ASSERT_TRUE(d.ok) << e.file;
    ASSERT_GT(d.samples.size(), 8u) << e.file;
    // The decoded length may exceed the limit by 2 ms, since it is measured after conversion to
    // the device's rate.
    EXPECT_LE(d.seconds(), e.maxSeconds + 0.002) << e.file;
    EXPECT_EQ(clipped(d.samples), 0) << e.file;
    double peak = peakOf(d.samples, 0, d.samples.size());
    EXPECT_GE(peak, e.minPeak) << e.file;
    EXPECT_LE(peak, e.maxPeak) << e.file;
    // no click as it starts or stops: the first and last millisecond rise from and fall to zero
    EXPECT_LE(peakOf(d.samples, 0, 2), 0.01) << e.file;
    // The last left and right pair must be within 1% of full scale, about 327 steps. The next
    // check looks at the last 44 samples, 22 pairs or about 1 ms, and wants them at no more than
    // half the effect's own peak.
    EXPECT_LE(peakOf(d.samples, d.samples.size() - 2, d.samples.size()), 0.01) << e.file;
    EXPECT_LE(peakOf(d.samples, d.samples.size() - 44, d.samples.size()), peak / 2) << e.file << " is cut off";
  }
}

// Ogg Vorbis identification header: channels and sample rate.
TEST_F(AssetAudio, MusicIsStereoOggVorbisAt22050Hz) {
  for (const char* f : {"Audio/mus_kestrune.ogg", "Audio/mus_gameover.ogg"}) {
    std::vector<Uint8> d = readFile(RES + f);
    ASSERT_GT(d.size(), 58u) << f;
    ASSERT_EQ(std::string(d.begin(), d.begin() + 4), "OggS") << f;
    // Byte 26 of the page header is the number of segments, and the table holds one byte for each.
    // With one segment the packet starts at 28.
    size_t at = 27 + d[26];  // past the page header and its segment table
    // The identification packet begins with type 1 and the word vorbis, followed by a 4-byte
    // version. That puts the channel count 11 bytes in and the rate at 12.
    ASSERT_EQ(d[at], 1) << f;
    ASSERT_EQ(std::string(d.begin() + static_cast<long>(at) + 1, d.begin() + static_cast<long>(at) + 7), "vorbis") << f;
    EXPECT_EQ(d[at + 11], 2) << f << " is not stereo";
    EXPECT_EQ(le32(d, at + 12), 22050u) << f;
  }
}

struct Tune {
  const char* file;
  double minSeconds, maxSeconds;
  int volume;  // the game's music volume while it plays, of 128
};
// The order matters: the balance test takes entry 0 as the battle music and entry 1 as the game
// over tune.
const Tune TUNES[] = {
    {"Audio/mus_kestrune.ogg", 45.0, 90.0, 60},
    {"Audio/mus_gameover.ogg", 20.0, 40.0, 100},
};

TEST_F(AssetAudio, MusicLoopsFromSilenceToSilenceWithoutClippingOrGaps) {
  for (const Tune& t : TUNES) {
    Decoded d = decode(t.file);
    ASSERT_TRUE(d.ok) << t.file;
    EXPECT_GE(d.seconds(), t.minSeconds) << t.file;
    EXPECT_LE(d.seconds(), t.maxSeconds) << t.file;
    EXPECT_EQ(clipped(d.samples), 0) << t.file;
    const size_t n = d.samples.size();
    // More than a second of sound is needed before the offsets counted back from the end make
    // sense; n is unsigned, so n - 441 would wrap round on a very short tune.
    ASSERT_GT(n, 44100u);
    // the loop joins end to start: both sides of the join are near zero,
    // and the last 10 ms have died away
    EXPECT_LE(peakOf(d.samples, 0, 4), 0.02) << t.file << " starts with a jump";
    EXPECT_LE(peakOf(d.samples, n - 4, n), 0.02) << t.file << " ends with a jump";
    // 441 single samples are 220.5 pairs, which is 10 ms at 22050 Hz.
    EXPECT_LE(dB(rmsOf(d.samples, n - 441, n)), -45.0) << t.file << " still sounds at its end";
    // Samples alternate left and right, so the last left one is at n - 2 and the last right one at
    // n - 1. The limit of 656 is about 2% of full scale.
    EXPECT_LE(std::abs(d.samples[0] - d.samples[n - 2]), 656) << t.file << " left channel jumps at the loop";
    EXPECT_LE(std::abs(d.samples[1] - d.samples[n - 1]), 656) << t.file << " right channel jumps at the loop";
    // music all the way through: no silence of a second or more anywhere
    const size_t second = 2 * 22050;
    // The windows are one second long and start half a second apart, so a quiet stretch that
    // straddles the edge of one falls more fully into the next. A last piece shorter than a second
    // is not measured.
    for (size_t at = 0; at + second <= n; at += second / 2)
      EXPECT_GT(dB(rmsOf(d.samples, at, at + second)), -40.0)
          << t.file << " falls silent at " << static_cast<double>(at) / 2.0 / 22050.0 << " s";
    // both channels carry the tune, and not identically
    long differ = 0;
    for (size_t i = 0; i + 1 < n; i += 2)
      if (d.samples[i] != d.samples[i + 1]) differ++;
    // There are n / 2 pairs, so more than half of them must differ between left and right.
    EXPECT_GT(differ, static_cast<long>(n / 4)) << t.file << " is mono in two channels";
  }
}

TEST_F(AssetAudio, EffectsAreBalancedAgainstTheMusicAtItsGameVolume) {
  // What the player hears of the music: its level scaled by the game's volume.
  std::vector<double> music;
  for (const Tune& t : TUNES) {
    Decoded d = decode(t.file);
    ASSERT_TRUE(d.ok) << t.file;
    // The volume scales the level before it is turned into decibels: 60 of 128 takes off about 6.6
    // dB and 100 of 128 about 2.1 dB. To stay within the 3 dB allowed below, the game over file
    // itself must therefore be some 1.4 dB quieter than the battle file.
    music.push_back(dB(rmsOf(d.samples, 0, d.samples.size()) * t.volume / 128.0));
  }
  // the sad tune is not louder than the battle
  EXPECT_LE(music[1], music[0] + 3.0);
  for (const Effect& e : EFFECTS) {
    Decoded d = decode(e.file);
    ASSERT_TRUE(d.ok) << e.file;
    double level = dB(rmsOf(d.samples, 0, d.samples.size()));
    // Effects are compared at their full level, unscaled, and against the battle music alone. The
    // window is 9 dB to either side.
    EXPECT_GE(level, music[0] - 9.0) << e.file << " is lost under the music";
    EXPECT_LE(level, music[0] + 9.0) << e.file << " drowns the music";
  }
  Decoded typing = decode("Sounds/Voices/uifont.wav");
  Decoded confirm = decode("Sounds/menuconfirm.wav");
  ASSERT_TRUE(typing.ok && confirm.ok);
  EXPECT_LT(peakOf(typing.samples, 0, typing.samples.size()), peakOf(confirm.samples, 0, confirm.samples.size()))
      << "the typing blip should be the softest sound";
}

// --------------------------------------------------------------- font

class AssetFont : public ::testing::Test {
 protected:
  // The font library is enough by itself here: measuring text needs neither video nor a renderer.
  static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
  static void TearDownTestSuite() { TTF_Quit(); }
};

TEST_F(AssetFont, OpensAtBothSizesWithTheMetricsTheLayoutCountsOn) {
  const std::string path = RES + "Sprites/UI/Fonts/defaultV2.ttf";
  for (int size : {24, 30}) {
    TTF_Font* font = TTF_OpenFont(path.c_str(), size);
    ASSERT_NE(font, nullptr) << TTF_GetError();
    // Both checks are exact. The sample text must be 168 pixels wide at 24 points, the width that
    // the HP and KR label test counts on, and 168 * 30 / 24 = 210 at 30 points.
    EXPECT_EQ(TTF_FontHeight(font), size) << "line height at " << size;
    int w = 0, h = 0;
    ASSERT_EQ(TTF_SizeUTF8(font, "CHARA   LV  19", &w, &h), 0);
    EXPECT_EQ(w, 168 * size / 24) << "at " << size << " points";
    TTF_CloseFont(font);
  }
}

TEST_F(AssetFont, ShipsWithUnifontsCopyrightAndTheFullOpenFontLicense) {
  // A missing licence file reads as empty text, so each search below fails and names what is
  // lacking. The searches are exact in case and spacing, so a phrase broken across two lines would
  // not be found.
  std::vector<Uint8> d = readFile(RES + "Sprites/UI/Fonts/OFL.txt");
  std::string text(d.begin(), d.end());
  for (const char* needle : {"Unifont", "Copyright", "Roman Czyborra", "Paul Hardy",
                             "SIL OPEN FONT LICENSE Version 1.1 - 26 February 2007", "PREAMBLE", "DEFINITIONS",
                             "PERMISSION & CONDITIONS", "TERMINATION", "DISCLAIMER",
                             "OTHER DEALINGS IN THE FONT SOFTWARE."})
    EXPECT_NE(text.find(needle), std::string::npos) << "OFL.txt lacks: " << needle;
}

}  // namespace
