// Drawing only what changed: at every frame the window holds exactly what a
// whole redraw of the frame would have drawn. Each scripted battle is played
// twice from the same start: once as the game plays it (the changed
// rectangles drawn and sent), once with every frame drawn and sent whole,
// and the window's pixels are compared frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "harness.h"

namespace {

struct ScriptedKey {
  double second;  // from the battle's start
  Uint32 type;    // SDL_KEYDOWN or SDL_KEYUP
  SDL_Keycode key;
};

struct Script {
  const char* name;
  std::vector<ScriptedKey> keys;
  double gameOverSecond;  // HP set to 0 here; 0 for never
  double seconds;
};

// The heart steered in the opening turn; ACT, MERCY and its reply, the item
// grid over both pages; FIGHT with the cursor stopped and the slice; the
// heart steered in the second turn; then game over and its message.
const Script TOUR = {
    "EveryScreenThenGameOver",
    {{0.3, SDL_KEYDOWN, SDLK_DOWN},   {0.8, SDL_KEYUP, SDLK_DOWN},     {0.9, SDL_KEYDOWN, SDLK_RIGHT},
     {1.0, SDL_KEYDOWN, SDLK_UP},     {1.5, SDL_KEYUP, SDLK_RIGHT},    {1.6, SDL_KEYUP, SDLK_UP},
     {4.0, SDL_KEYDOWN, SDLK_RIGHT},  {4.3, SDL_KEYDOWN, SDLK_RETURN}, {4.8, SDL_KEYDOWN, SDLK_ESCAPE},
     {5.2, SDL_KEYDOWN, SDLK_RIGHT},  {5.5, SDL_KEYDOWN, SDLK_RETURN}, {5.9, SDL_KEYDOWN, SDLK_RIGHT},
     {6.2, SDL_KEYDOWN, SDLK_DOWN},   {6.5, SDL_KEYDOWN, SDLK_RIGHT},  {6.9, SDL_KEYDOWN, SDLK_LEFT},
     {7.3, SDL_KEYDOWN, SDLK_x},      {7.7, SDL_KEYDOWN, SDLK_RIGHT},  {8.0, SDL_KEYDOWN, SDLK_RETURN},
     {8.3, SDL_KEYDOWN, SDLK_RETURN}, {9.8, SDL_KEYDOWN, SDLK_LEFT},   {10.0, SDL_KEYDOWN, SDLK_LEFT},
     {10.2, SDL_KEYDOWN, SDLK_LEFT},  {10.5, SDL_KEYDOWN, SDLK_RETURN}, {10.8, SDL_KEYDOWN, SDLK_RETURN},
     {11.4, SDL_KEYDOWN, SDLK_RETURN}, {12.8, SDL_KEYDOWN, SDLK_UP},   {13.3, SDL_KEYUP, SDLK_UP},
     {13.5, SDL_KEYDOWN, SDLK_LEFT},  {14.0, SDL_KEYUP, SDLK_LEFT}},
    15.0,
    18.0};

// FIGHT left to run off the bar: the miss label over the enemy, then the
// second turn with the item that speeds the heart never used.
const Script MISS = {"MissedAttack",
                     {{2.5, SDL_KEYDOWN, SDLK_RETURN},
                      {2.7, SDL_KEYDOWN, SDLK_RETURN},
                      {5.0, SDL_KEYDOWN, SDLK_DOWN},
                      {5.6, SDL_KEYDOWN, SDLK_LEFT}},
                     0.0,
                     6.5};

const unsigned SEED = 2718;  // the attack's flavour text is drawn at random

uint64_t hashOf(const std::vector<Uint32>& pixels) {
  uint64_t hash = 1469598103934665603ull;
  for (Uint32 pixel : pixels) hash = (hash ^ pixel) * 1099511628211ull;
  return hash;
}

// A frame is hashed as the window shows it (at whatever size), or as its
// 800 x 600 picture (the draw list drawn whole again).
enum class Seen { WINDOW, PICTURE };

uint64_t hashOfFrame(Seen seen) {
  if (seen == Seen::PICTURE) return hashOf(redrawnFrame());
  int w = 0, h = 0;
  return hashOf(readWindow(w, h));
}

// The frames (of every battle played) on which a picture drawn scaled did
// not lie on black: its copy is the picture already blended onto black and
// is written without blending, which shows the same pixels only there.
std::vector<int64_t> scaledOffBlackFrames;

bool scaledCopiesLieOnBlack(const std::vector<DrawItem>& items) {
  for (size_t i = 0; i < items.size(); i++) {
    bool scaledCopy = false;
    for (const auto& [name, copy] : scaledCopies) scaledCopy |= copy.texture == items[i].texture;
    if (!scaledCopy) continue;
    for (size_t j = 0; j < i; j++) {
      const DrawItem& under = items[j];
      bool black = under.texture == nullptr && under.colour.r == 0 && under.colour.g == 0 &&
                   under.colour.b == 0 && under.colour.a == SDL_ALPHA_OPAQUE;
      if (!black && SDL_HasIntersection(&under.rect, &items[i].rect)) return false;
    }
  }
  return true;
}

// The window's pixels (or the frame's picture) after each frame of the
// battle from its start. With whole set, every frame is drawn and sent
// whole, as after a window event. A key pressed first, on frame 0, may
// change the window (F11) or not.
// With referenceEvery set, every so many frames the window is also compared
// with the reference scaling of the frame's picture (referenceMismatches
// counts the frames that differ).
int referenceMismatches = 0;

std::vector<uint64_t> playBattle(const Script& script, double fps, bool whole,
                                 Seen seen = Seen::WINDOW, SDL_Keycode firstKey = SDLK_UNKNOWN,
                                 int referenceEvery = 0) {
  referenceMismatches = 0;
  std::srand(SEED);
  std::vector<uint64_t> frames;
  int64_t last = static_cast<int64_t>(script.seconds * fps);
  if (firstKey != SDLK_UNKNOWN) pushKeyDown(firstKey);
  for (int64_t frame = 0; frame < last; frame++) {
    for (const ScriptedKey& key : script.keys) {
      if (static_cast<int64_t>(key.second * fps) != frame) continue;
      if (key.type == SDL_KEYDOWN) pushKeyDown(key.key);
      if (key.type == SDL_KEYUP) pushKeyUp(key.key);
    }
    if (script.gameOverSecond > 0 && frame == static_cast<int64_t>(script.gameOverSecond * fps)) {
      hp = 0.0;
    }
    if (whole) shownListValid = false;
    runFrames(1);
    if (!scaledCopiesLieOnBlack(shownList)) scaledOffBlackFrames.push_back(frame);
    frames.push_back(hashOfFrame(seen));
    if (referenceEvery > 0 && frame % referenceEvery == referenceEvery - 1) {
      int w = 0, h = 0;
      std::vector<Uint32> shown = readWindow(w, h);
      for (Uint32& pixel : shown) pixel |= 0xFF000000u;
      referenceMismatches += shown != referenceShown(redrawnFrame(), w, h);
    }
  }
  return frames;
}

struct PresentCase {
  Script script;
  double fps;
};

void PrintTo(const PresentCase& c, std::ostream* out) { *out << c.script.name << " at " << c.fps << " fps"; }

std::string presentCaseName(const testing::TestParamInfo<PresentCase>& param) {
  char fps[32];
  std::snprintf(fps, sizeof fps, "_Fps%g", param.param.fps);
  std::string name = std::string(param.param.script.name) + fps;
  std::replace(name.begin(), name.end(), '.', '_');
  return name;
}

std::vector<PresentCase> presentCases() {
  std::vector<PresentCase> cases;
  for (const Script& script : {TOUR, MISS}) {
    for (double fps : TRIED_RATES) cases.push_back({script, fps});
  }
  return cases;
}

class ChangedRects : public testing::TestWithParam<PresentCase> {};

TEST_P(ChangedRects, LeaveTheWindowAsAWholeRedrawWould) {
  const PresentCase& c = GetParam();
  startGame(c.fps);
  scaledOffBlackFrames.clear();
  std::vector<uint64_t> changed = playBattle(c.script, c.fps, false);
  int64_t sent = framesSent, whole = wholeFramesSent;
  if (c.script.gameOverSecond > 0) {
    EXPECT_EQ(phase, PHASE_GAME_OVER);
  } else {
    EXPECT_EQ(turn, 2);
    EXPECT_EQ(attackLockFrame, 0);
  }

  startGame(c.fps);
  std::vector<uint64_t> redrawn = playBattle(c.script, c.fps, true);
  EXPECT_EQ(wholeFramesSent, static_cast<int64_t>(redrawn.size()));

  ASSERT_EQ(changed.size(), redrawn.size());
  for (size_t i = 0; i < changed.size(); i++) {
    ASSERT_EQ(changed[i], redrawn[i]) << "frame " << i << " differs from its whole redraw";
  }
  // The changed rectangles were what was drawn: only the first frame and
  // those after the window's start-up events went whole.
  EXPECT_LE(whole, 3) << "of " << sent << " frames sent";
  EXPECT_GT(sent, whole);
  EXPECT_TRUE(scaledOffBlackFrames.empty())
      << scaledOffBlackFrames.size() << " frames drew a scaled picture over something not black, "
      << "the first " << scaledOffBlackFrames.front();
}

INSTANTIATE_TEST_SUITE_P(Scripts, ChangedRects, testing::ValuesIn(presentCases()), presentCaseName);

// Where nothing changed, nothing is drawn or sent: the menu with its text
// typed out, between the enemy's breaths.
TEST(ChangedRectsSend, NothingWhenNothingChanged) {
  startPlayerTurn(60);
  runFrames(120);  // the opening text typed out
  int64_t silent = 0;
  for (int i = 0; i < 60; i++) {
    int64_t before = framesSent;
    std::vector<DrawItem> last = shownList;
    runFrames(1);
    bool same = last.size() == shownList.size();
    for (size_t k = 0; same && k < last.size(); k++) {
      same = last[k].texture == shownList[k].texture && last[k].version == shownList[k].version &&
             SDL_RectEquals(&last[k].rect, &shownList[k].rect);
    }
    EXPECT_EQ(framesSent == before, same) << "frame " << frameCount - 1;
    silent += framesSent == before;
  }
  EXPECT_GT(silent, 30);
}

// A rectangle drawn again over what was there: black where no item lies,
// whatever its first item is (one written without blending hides the black
// under it, so only the rest is filled), each item as it draws; with the
// opaque fills made by the renderer and written straight into the window's
// framebuffer.
TEST(ChangedRectsSend, ARectangleDrawnAgainHoldsOnlyItsItemsOnBlack) {
  startGame();
  ASSERT_TRUE(rectsSendable) << "the frames are drawn straight into the window's framebuffer";
  const SDL_Rect rect{100, 100, 60, 40};
  const Uint32 RED = 0xFFFF0000u, GREEN = 0xFF00C800u;
  SDL_Texture* green = makeSolidTexture(20, 10, {0, 200, 0, 255});
  struct Case {
    const char* name;
    SDL_BlendMode blend;
    SDL_Rect source;  // of the 20 x 10 picture; w 0 for a fill
    SDL_Rect at;
  };
  const Case cases[] = {
      {"OpaqueFillInside", SDL_BLENDMODE_NONE, {0, 0, 0, 0}, {110, 110, 20, 10}},
      {"OpaqueFillAcrossTheEdge", SDL_BLENDMODE_NONE, {0, 0, 0, 0}, {90, 130, 20, 20}},
      {"PictureWithoutBlending", SDL_BLENDMODE_NONE, {0, 0, 20, 10}, {120, 105, 20, 10}},
      {"PartReachingOutsideThePicture", SDL_BLENDMODE_NONE, {10, 0, 20, 10}, {120, 105, 20, 10}},
      {"PictureStretched", SDL_BLENDMODE_NONE, {0, 0, 20, 10}, {105, 105, 40, 20}},
      {"PictureHalfSeeThrough", SDL_BLENDMODE_BLEND, {0, 0, 20, 10}, {120, 105, 20, 10}},
  };
  const Uint32 GREEN_ON_BLACK = 0xFF006400u;  // the half see-through green over black
  SDL_Surface* framebuffer = SDL_GetWindowSurface(window);
  for (SDL_Surface* target : {static_cast<SDL_Surface*>(nullptr), framebuffer})
  for (const Case& c : cases) {
    SCOPED_TRACE(target == nullptr ? "fills by the renderer" : "fills into the framebuffer");
    SDL_SetRenderDrawColor(renderer, 255, 0, 0, 255);
    SDL_RenderClear(renderer);
    DrawItem item{};
    item.rect = c.at;
    item.blend = c.blend;
    item.colour = {0, 200, 0, 255};
    if (c.source.w > 0) {
      item.texture = green;
      item.source = c.source;
      item.colour = {255, 255, 255, 255};
      SDL_SetTextureBlendMode(green, c.blend);
      SDL_SetTextureAlphaMod(green, c.blend == SDL_BLENDMODE_BLEND ? 128 : 255);
    }
    drawListIn({item}, rect, target);
    SDL_RenderFlush(renderer);
    // A part reaching outside the picture is drawn from its part inside,
    // stretched over the whole rectangle.
    SDL_Rect drawn = c.at;
    for (int y = 90; y < 150; y++) {
      for (int x = 90; x < 170; x++) {
        SDL_Point p{x, y};
        Uint32 picture = c.blend == SDL_BLENDMODE_BLEND ? GREEN_ON_BLACK : GREEN;
        Uint32 want = !SDL_PointInRect(&p, &rect) ? RED : SDL_PointInRect(&p, &drawn) ? picture : 0xFF000000u;
        ASSERT_EQ(pixelAt(x, y), want) << c.name << " at " << x << ", " << y;
      }
    }
  }
  SDL_DestroyTexture(green);
}

// Opaque items stacked as the attack bar's are (the box's inside, the bar
// on it, the cursor across the bar's edge) with a half see-through picture
// over all of them: a rectangle drawn again holds exactly what the whole
// list draws there, with either kind of fill, wherever the rectangle lies.
TEST(ChangedRectsSend, ARectangleOverStackedOpaqueItemsHoldsWhatTheWholeListDraws) {
  startGame();
  SDL_Texture* bar = makeSolidTexture(60, 20, {200, 30, 30, 255});
  SDL_Texture* cursor = makeSolidTexture(8, 40, {250, 250, 250, 255});
  SDL_Texture* veil = makeSolidTexture(30, 30, {0, 0, 255, 255});
  SDL_SetTextureBlendMode(bar, SDL_BLENDMODE_NONE);
  SDL_SetTextureBlendMode(cursor, SDL_BLENDMODE_NONE);
  SDL_SetTextureAlphaMod(veil, 100);
  auto picture = [](SDL_Texture* texture, SDL_Rect at, SDL_BlendMode blend) {
    DrawItem item{};
    item.texture = texture;
    item.source = {0, 0, at.w, at.h};
    item.rect = at;
    item.colour = {255, 255, 255, blend == SDL_BLENDMODE_BLEND ? Uint8{100} : Uint8{255}};
    item.blend = blend;
    return item;
  };
  DrawItem inside{};
  inside.rect = {100, 100, 100, 50};
  inside.colour = {20, 60, 20, 255};
  inside.blend = SDL_BLENDMODE_NONE;
  const std::vector<DrawItem> items = {
      inside, picture(bar, {120, 115, 60, 20}, SDL_BLENDMODE_NONE),
      picture(cursor, {172, 105, 8, 40}, SDL_BLENDMODE_NONE),
      picture(veil, {160, 110, 30, 30}, SDL_BLENDMODE_BLEND)};
  drawWholeList(items);
  SDL_RenderFlush(renderer);
  std::vector<Uint32> whole;
  for (int y = 90; y < 160; y++) {
    for (int x = 90; x < 210; x++) whole.push_back(pixelAt(x, y));
  }
  const SDL_Rect rects[] = {{165, 100, 20, 50}, {95, 95, 110, 60}, {150, 112, 10, 30}, {178, 140, 30, 15}};
  SDL_Surface* framebuffer = SDL_GetWindowSurface(window);
  for (SDL_Surface* target : {static_cast<SDL_Surface*>(nullptr), framebuffer}) {
    for (const SDL_Rect& rect : rects) {
      SDL_SetRenderDrawColor(renderer, 255, 0, 255, 255);
      SDL_RenderClear(renderer);
      drawListIn(items, rect, target);
      SDL_RenderFlush(renderer);
      for (int y = 90; y < 160; y++) {
        for (int x = 90; x < 210; x++) {
          SDL_Point p{x, y};
          Uint32 want = SDL_PointInRect(&p, &rect) ? whole[static_cast<size_t>((y - 90) * 120 + x - 90)]
                                                   : 0xFFFF00FFu;
          ASSERT_EQ(pixelAt(x, y), want) << (target == nullptr ? "renderer fills" : "framebuffer fills")
                                         << ", rectangle at " << rect.x << ", " << rect.y
                                         << ", pixel " << x << ", " << y;
        }
      }
    }
  }
  SDL_DestroyTexture(bar);
  SDL_DestroyTexture(cursor);
  SDL_DestroyTexture(veil);
}

// A picture drawn stretched, crossed by the edge of a rectangle that changed
// (a half see-through fill over part of it changes colour): the renderer
// samples a clipped
// stretched draw from other source pixels than the whole draw, so the
// rectangle drawn again takes in the whole picture, and holds what the
// whole list draws, with either kind of fill.
TEST(ChangedRectsSend, AStretchedPictureCrossingAChangedRectangleIsDrawnAgainWhole) {
  startGame();
  // Every pixel of the 21 x 11 picture its own colour: a pixel sampled from
  // a neighbour shows.
  SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, 21, 11, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(pixels, nullptr);
  for (int y = 0; y < pixels->h; y++) {
    for (int x = 0; x < pixels->w; x++) {
      Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels->pixels) + y * pixels->pitch);
      row[x] = argb(static_cast<Uint8>(x * 12), static_cast<Uint8>(y * 23), static_cast<Uint8>(255 - x * 11), 255);
    }
  }
  SDL_Texture* picture = SDL_CreateTextureFromSurface(renderer, pixels);
  SDL_FreeSurface(pixels);
  SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
  DrawItem stretched{};
  stretched.texture = picture;
  stretched.source = {0, 0, 21, 11};
  stretched.rect = {103, 101, 53, 29};  // neither side a whole multiple
  stretched.colour = {255, 255, 255, 255};
  stretched.blend = SDL_BLENDMODE_NONE;
  DrawItem fill{};
  fill.rect = {137, 95, 30, 17};  // over the picture's top right corner and past it
  fill.colour = {200, 30, 30, 128};
  fill.blend = SDL_BLENDMODE_BLEND;
  const std::vector<DrawItem> before = {stretched, fill};
  std::vector<DrawItem> after = before;
  after[1].colour = {30, 30, 200, 128};
  const SDL_Rect area{90, 90, 90, 50};
  drawWholeList(after);
  SDL_RenderFlush(renderer);
  const std::vector<Uint32> want = regionOf(readScreen(), area);

  SDL_Surface* framebuffer = SDL_GetWindowSurface(window);
  for (SDL_Surface* target : {static_cast<SDL_Surface*>(nullptr), framebuffer}) {
    SCOPED_TRACE(target == nullptr ? "fills by the renderer" : "fills into the framebuffer");
    drawWholeList(before);
    shownList = before;
    drawList = after;
    for (const SDL_Rect& rect : changedRects()) drawListIn(after, rect, target);
    SDL_RenderFlush(renderer);
    std::vector<Uint32> got = regionOf(readScreen(), area);
    int wrong = 0;
    for (size_t i = 0; i < got.size(); i++) wrong += got[i] != want[i];
    EXPECT_EQ(wrong, 0) << "pixels that differ from the whole list's";
  }
  drawList.clear();
  shownList.clear();
  shownListValid = false;
  SDL_DestroyTexture(picture);
}

// The rectangles a frame changed, found again from the list shown before it.
std::vector<SDL_Rect> rectsOfFrame(const std::vector<DrawItem>& before) {
  std::vector<DrawItem> now = shownList;
  drawList = now;
  shownList = before;
  std::vector<SDL_Rect> rects = changedRects();
  shownList = now;
  drawList.clear();
  return rects;
}

// A letter typed where the text's render keeps its size (every letter from
// the second line on) changes the box only around that letter: the frame
// redraws a small part of the text, and the window still shows what a whole
// redraw would (the scripted battles above check every frame at each rate).
TEST(ChangedRectsSend, ATypedLetterRedrawsLittleOfTheText) {
  for (double fps : TRIED_RATES) {
    startPlayerTurn(fps);
    dialogueText.clear();
    while (dialogueText.size() < 120) dialogueText += "the quick brown fox jumps over a lazy dog ";
    dialogueStartFrame = frameCount;
    int small = 0;
    for (int frame = 0; frame < static_cast<int>(3.0 * fps); frame++) {
      std::vector<DrawItem> before = shownList;
      SDL_Texture* oldText = textures["TempMenuText"];
      uint64_t oldVersion = versionOf(oldText);
      int oldW = 0, oldH = 0;
      if (oldText != nullptr) SDL_QueryTexture(oldText, nullptr, nullptr, &oldW, &oldH);
      runFrames(1);
      SDL_Texture* text = textures["TempMenuText"];
      int w = 0, h = 0;
      if (text != nullptr) SDL_QueryTexture(text, nullptr, nullptr, &w, &h);
      if (text != oldText || versionOf(text) == oldVersion || w != oldW || h != oldH) continue;
      SDL_Rect textRect{187, 325, w, h};
      long long drawn = 0;
      for (const SDL_Rect& r : rectsOfFrame(before)) {
        SDL_Rect part;
        if (SDL_IntersectRect(&r, &textRect, &part)) drawn += static_cast<long long>(part.w) * part.h;
      }
      EXPECT_LT(drawn * 4, static_cast<long long>(w) * h) << fps << " fps, frame " << frame;
      small += drawn > 0;  // a space typed changes no pixel, and draws nothing
    }
    EXPECT_GT(small, 0) << fps << " fps: no letter typed at the text's size";
  }
}

// An exposure of the game's window queued, as when a covering window goes away.
void pushExposure() {
  SDL_Event exposed{};
  exposed.type = SDL_WINDOWEVENT;
  exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
  exposed.window.windowID = SDL_GetWindowID(window);
  SDL_PushEvent(&exposed);
}

// A window event (here an exposure, as when a covering window goes away)
// has the next frame drawn and sent whole, even with nothing changed; so
// has the first frame of a battle started again in the same process.
TEST(ChangedRectsSend, WholeAfterAWindowEventAndARestart) {
  startPlayerTurn(60);
  runFrames(120);
  int64_t whole = wholeFramesSent;
  pushExposure();
  runFrames(1);
  EXPECT_EQ(wholeFramesSent, whole + 1);
  runFrames(1);
  EXPECT_EQ(wholeFramesSent, whole + 1);

  resetBattle();
  EXPECT_FALSE(shownListValid);
  EXPECT_TRUE(shownList.empty());
  runFrames(1);
  EXPECT_EQ(wholeFramesSent, 1);
}

// An exposure waiting in the queue behind the frame's own event (a key the
// battle has no use for) has that frame drawn and sent whole: the exposure
// is taken only on the next frame, and the window's pixels may be lost now.
TEST(ChangedRectsSend, WholeWhenAnExposureWaitsBehindTheFramesEvent) {
  startPlayerTurn(60);
  runFrames(120);
  int64_t whole = wholeFramesSent;
  pushKeyDown(SDLK_F9);
  pushExposure();
  runFrames(1);
  EXPECT_EQ(event.type, static_cast<Uint32>(SDL_KEYDOWN)) << "the frame took the key";
  EXPECT_EQ(queuedEvents(), 1) << "the exposure still waits";
  EXPECT_EQ(wholeFramesSent, whole + 1) << "the frame with the exposure queued went whole";
  runFrames(2);
  EXPECT_EQ(wholeFramesSent, whole + 2) << "the frame that took it went whole too, and no other";
}

// ---------------------------------------------------------------------------
// The scaled window and fullscreen
// ---------------------------------------------------------------------------

struct ScaleCase {
  const char* name;
  int w, h;         // the window's drawing area
  bool fullscreen;  // reached by F11 (SDL's dummy display: 1024 x 768), else the window sized so
};

const ScaleCase SCALE_CASES[] = {
    {"Window2x", 1600, 1200, false},         {"Window3x", 2400, 1800, false},
    {"Window1440x1080", 1440, 1080, false},  {"Window1366x768", 1366, 768, false},
    {"WindowOdd1001x701", 1001, 701, false}, {"Window480x320", 480, 320, false},
    {"FullscreenOn1024x768", 1024, 768, true},
};

struct ScaledBattleCase {
  ScaleCase scale;
  double fps;
};

void PrintTo(const ScaledBattleCase& c, std::ostream* out) { *out << c.scale.name << " at " << c.fps; }

std::string scaledCaseName(const testing::TestParamInfo<ScaledBattleCase>& param) {
  return std::string(param.param.scale.name) + "_Fps" + std::to_string(static_cast<int>(param.param.fps));
}

// Each size at 30 frames a second; 2x and 1.8x at 60 too (the large sizes
// are millions of pixels to compare on each frame).
std::vector<ScaledBattleCase> scaledCases() {
  std::vector<ScaledBattleCase> cases;
  for (const ScaleCase& scale : SCALE_CASES) {
    cases.push_back({scale, 30.0});
    if (scale.w == 1600 || scale.w == 1440) cases.push_back({scale, 60.0});
  }
  return cases;
}

class ScaledWindow : public testing::TestWithParam<ScaledBattleCase> {};

// SDL's dummy driver gives a desktop-fullscreen window the display's size on
// Linux; built for Windows (run under Wine) it leaves the window as it was.
bool fullscreenTakesTheDisplay() {
  startGame(60);
  SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  return w != 800 || h != 600;
}

// The battle in a window of another size: its pictures are the 1x battle's,
// frame for frame (F11, pressed first, takes no frame); every frame the
// window shows from the changed rectangles, enlarged, is the one a whole
// redraw shows; and every tenth frame that is the reference scaling of the
// picture.
TEST_P(ScaledWindow, ShowsEachFrameAsTheReferenceScalesIt) {
  const ScaledBattleCase& c = GetParam();
  if (c.scale.fullscreen && !fullscreenTakesTheDisplay()) {
    GTEST_SKIP() << "this build's dummy driver keeps a fullscreen window at 800 x 600";
  }
  startGame(c.fps);
  std::vector<uint64_t> pictures = playBattle(TOUR, c.fps, false, Seen::PICTURE);

  SDL_Keycode firstKey = c.scale.fullscreen ? SDLK_F11 : SDLK_UNKNOWN;
  startGame(c.fps);
  if (!c.scale.fullscreen) SDL_SetWindowSize(window, c.scale.w, c.scale.h);
  std::vector<uint64_t> scaledPictures = playBattle(TOUR, c.fps, false, Seen::PICTURE, firstKey);
  EXPECT_EQ(phase, PHASE_GAME_OVER);
  EXPECT_EQ(shownOutput.x, c.scale.w);
  EXPECT_EQ(shownOutput.y, c.scale.h);
  ASSERT_EQ(scaledPictures.size(), pictures.size());
  for (size_t i = 0; i < pictures.size(); i++) {
    ASSERT_EQ(scaledPictures[i], pictures[i]) << "frame " << i << ": not the 1x battle's picture";
  }

  startGame(c.fps);
  if (!c.scale.fullscreen) SDL_SetWindowSize(window, c.scale.w, c.scale.h);
  std::vector<uint64_t> changed = playBattle(TOUR, c.fps, false, Seen::WINDOW, firstKey, 10);
  EXPECT_LE(wholeFramesSent, 4);  // the rest were the changed rectangles, enlarged
  EXPECT_EQ(referenceMismatches, 0) << "frames unlike the reference scaling";

  startGame(c.fps);
  if (!c.scale.fullscreen) SDL_SetWindowSize(window, c.scale.w, c.scale.h);
  std::vector<uint64_t> redrawn = playBattle(TOUR, c.fps, true, Seen::WINDOW, firstKey);
  ASSERT_EQ(changed.size(), redrawn.size());
  for (size_t i = 0; i < changed.size(); i++) {
    ASSERT_EQ(changed[i], redrawn[i]) << "frame " << i << " differs from its whole redraw";
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledWindow, testing::ValuesIn(scaledCases()), scaledCaseName);

// F11 twice: back to the 800 x 600 window, drawn straight into its framebuffer.
TEST(ScaledWindowKeys, F11AgainReturnsToTheWindow) {
  if (!fullscreenTakesTheDisplay()) {
    GTEST_SKIP() << "this build's dummy driver keeps a fullscreen window at 800 x 600";
  }
  startPlayerTurn(60);
  pushKeyDown(SDLK_F11);
  runFrames(5);  // the key, then the window's events
  EXPECT_TRUE(fullscreenShown);
  EXPECT_EQ(shownOutput.x, 1024);
  pushKeyDown(SDLK_F11);
  runFrames(5);
  EXPECT_FALSE(fullscreenShown);
  EXPECT_EQ(shownOutput.x, 800);
  EXPECT_EQ(shownOutput.y, 600);
  EXPECT_EQ(SDL_GetRenderTarget(renderer), nullptr);
}

}  // namespace
