// The typewriter in the box: the text revealed byte by byte from the frame
// counter at 50 bytes a second, the typing sound on exactly the frames whose
// count grew, rendering only while the text grows, one registry texture that
// is replaced (never leaked), and a cut inside a character drawn without it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "harness.h"

namespace {

// 30 bytes of ASCII: one byte, one character.
const char* const TEXT_30 = "Thirty bytes of ASCII text ok.";
const Uint32 SENTINEL_GREEN = 0x00C864;

// The inside of the menu box.
const SDL_Rect BOX{141, 316, 516, 128};

// The two textures hold the same picture.
bool samePicture(SDL_Texture* a, SDL_Texture* b) {
  int aw = 0, ah = 0, bw = 0, bh = 0;
  std::vector<Uint32> pa = readTexture(a, aw, ah);
  std::vector<Uint32> pb = readTexture(b, bw, bh);
  return aw == bw && ah == bh && pa == pb;
}

// The box holds the asterisk and this text (nothing for an empty one).
std::vector<Uint32> boxShowing(const std::string& text) {
  std::vector<Layer> layers = {{textures["*Text"], 155, 325}};
  SDL_Texture* reference = text.empty() ? nullptr : renderBoxText(text);
  if (reference != nullptr) layers.push_back({reference, 187, 325});
  std::vector<Uint32> pixels = composed(BOX, layers);
  SDL_DestroyTexture(reference);
  return pixels;
}

bool typingSoundStarted() {
  for (const std::string& name : playingSounds()) {
    if (name == "uifont") return true;
  }
  return false;
}

// The player's turn, choosing a command, with the typewriter in the box.
void startChoosing(double fps) {
  ASSERT_NO_FATAL_FAILURE(startPlayerTurn(fps));
  ASSERT_EQ(subState, SUB_CHOOSING);
}

// A new text in the box from the next frame on, set as its writers set it.
void showText(const std::string& text) {
  dialogueText = text;
  dialogueStartFrame = frameCount;
}

// Swap a solid probe into the entry: a frame that renders destroys it and
// stores its own; a frame that does not draws the probe.
// (The probe is made before the old texture goes, so that it cannot take
// the old one's address and pass for it.)
void putSentinel() {
  SDL_Texture*& entry = textures["TempMenuText"];
  SDL_Texture* probe = makeSolidTexture(8, 8, {0x00, 0xC8, 0x64, 255});
  SDL_DestroyTexture(entry);
  entry = probe;
}

bool sentinelDrawn() { return rgb(pixelAt(190, 328)) == SENTINEL_GREEN; }

// Live allocations made through SDL's allocator (SDL and its libraries).
std::atomic<long> liveAllocations{0};
void* countedMalloc(size_t size) {
  void* p = std::malloc(size);
  if (p != nullptr) liveAllocations++;
  return p;
}
void* countedCalloc(size_t count, size_t size) {
  void* p = std::calloc(count, size);
  if (p != nullptr) liveAllocations++;
  return p;
}
void* countedRealloc(void* old, size_t size) {
  void* p = std::realloc(old, size);
  if (old == nullptr && p != nullptr) liveAllocations++;
  if (old != nullptr && p == nullptr && size == 0) liveAllocations--;
  return p;
}
void countedFree(void* p) {
  if (p != nullptr) liveAllocations--;
  std::free(p);
}

}  // namespace

// ---------------------------------------------------------------------------
// The prefix handed to the renderer.
// ---------------------------------------------------------------------------

struct PrefixCase {
  const char* name;
  const char* text;
  int bytes;
  const char* prefix;
};

static std::ostream& operator<<(std::ostream& out, const PrefixCase& c) { return out << c.name; }

class Prefix : public testing::TestWithParam<PrefixCase> {};

TEST_P(Prefix, EndsOnACompleteCharacter) {
  const PrefixCase& c = GetParam();
  EXPECT_EQ(completeUtf8Prefix(c.text, c.bytes), c.prefix);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, Prefix,
    testing::Values(PrefixCase{"NothingRevealed", "abc", 0, ""},
                    PrefixCase{"NegativeCount", "abc", -3, ""},
                    PrefixCase{"AsciiCut", "abc", 2, "ab"},
                    PrefixCase{"AsciiWhole", "abc", 3, "abc"},
                    PrefixCase{"CountBeyondTheText", "abc", 50, "abc"},
                    PrefixCase{"EmptyText", "", 5, ""},
                    PrefixCase{"OneByteOfAChineseCharacter", "德国", 1, ""},
                    PrefixCase{"TwoBytesOfAChineseCharacter", "德国", 2, ""},
                    PrefixCase{"WholeChineseCharacter", "德国", 3, "德"},
                    PrefixCase{"IntoTheSecondCharacter", "德国", 4, "德"},
                    PrefixCase{"TwoBytesIntoTheSecond", "德国", 5, "德"},
                    PrefixCase{"BothCharacters", "德国", 6, "德国"},
                    PrefixCase{"AsciiThenCutChinese", "a德b", 2, "a"},
                    PrefixCase{"AsciiThenChinese", "a德b", 4, "a德"},
                    PrefixCase{"CutTwoByteCharacter", "xé", 2, "x"},
                    PrefixCase{"WholeTwoByteCharacter", "xé", 3, "xé"},
                    PrefixCase{"CutFourByteCharacter", "a😀", 4, "a"},
                    PrefixCase{"WholeFourByteCharacter", "a😀", 5, "a😀"},
                    PrefixCase{"SpaceAfterChinese", "你 好", 4, "你 "},
                    PrefixCase{"DotsAfterChinese", "了...", 5, "了.."}),
    caseName<PrefixCase>);

// ---------------------------------------------------------------------------
// The reveal, frame by frame.
// ---------------------------------------------------------------------------

// At 60 frames per second a 30-byte text shows 5 bytes every 6 frames:
// nothing at e = 0 and 1, everything from e = 36. Each frame shows exactly
// the revealed bytes beside the asterisk, and nothing else is in the box.
TEST(Reveal, ShowsTheBytesTheFrameCounterReveals) {
  startChoosing(60);
  showText(TEXT_30);
  const std::string text = TEXT_30;
  for (int e = 0; e <= 60; e++) {
    runFrames(1);
    size_t n = std::min<size_t>(static_cast<size_t>(e * 5 / 6), text.size());
    std::string shown = text.substr(0, n);
    SDL_Texture* entry = textures["TempMenuText"];
    if (n == 0) {
      EXPECT_EQ(entry, nullptr) << "e " << e;
    } else {
      SDL_Texture* reference = renderBoxText(shown);
      EXPECT_TRUE(samePicture(entry, reference)) << "e " << e << " should show '" << shown << "'";
      SDL_DestroyTexture(reference);
    }
    ASSERT_EQ(regionOf(readScreen(), BOX), boxShowing(shown)) << "e " << e;
  }
}

// While the text grows a frame whose texture does not hold its characters
// renders them, up to e = 37 for 30 bytes at 60 (r = 30.8 < 31); from
// e = 38 the stored texture is drawn, whatever it holds.
TEST(Reveal, RendersOnlyWhileRevealing) {
  startChoosing(60);
  showText(TEXT_30);
  for (int e = 0; e <= 70; e++) {
    putSentinel();
    runFrames(1);
    bool rendered = !sentinelDrawn();
    EXPECT_EQ(rendered, e <= 37) << "e " << e;
  }
}

// A frame renders only when its shown characters differ from the frame
// before's: a cut inside a Chinese character, or a rate that reveals a byte
// every few frames, shows what the frame before showed and renders nothing.
// Every frame's box holds exactly its characters.
class RevealRate : public testing::TestWithParam<double> {};

TEST_P(RevealRate, RendersOnlyTheFramesWhoseCharactersChange) {
  const double fps = GetParam();
  startChoosing(fps);
  const std::string text = "但是a好像b并没有";  // 3-byte characters and 1-byte ones, one line
  showText(text);
  std::string before = "(none)";
  int expected = 0, frames = 0;
  int64_t rendersBefore = textRenders;
  for (int e = 0; completeUtf8Prefix(text, static_cast<int>(50.0 / fps * (e - 1))) != text; e++) {
    std::string shown = completeUtf8Prefix(text, static_cast<int>(50.0 / fps * e));
    int64_t renders = textRenders;
    runFrames(1);
    // An empty text makes no texture, so there is none to hold it.
    bool wanted = shown != before || shown.empty();
    EXPECT_EQ(textRenders - renders, wanted ? 1 : 0) << "e " << e << " shows '" << shown << "'";
    expected += wanted ? 1 : 0;
    frames++;
    ASSERT_EQ(regionOf(readScreen(), BOX), boxShowing(shown)) << "e " << e;
    before = shown;
  }
  EXPECT_EQ(textRenders - rendersBefore, expected);
  // Where a character takes more than a frame, some frames show no new one.
  if (fps > 50.0 / 3.0) {
    EXPECT_LT(expected, frames) << "every frame rendered";
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, RevealRate, testing::Values(60.0, 30.0, 75.0, 144.0, 59.94, 6.0),
                         [](const testing::TestParamInfo<double>& rate) {
                           std::string name = std::to_string(rate.param);
                           for (char& c : name) c = c == '.' ? '_' : c;
                           return "Fps" + name;
                         });

TEST(Reveal, ReusesTheStoredTextureOnceComplete) {
  startChoosing(60);
  showText(TEXT_30);
  runFrames(38);  // e = 0 to 37
  SDL_Texture* last = textures["TempMenuText"];
  ASSERT_NE(last, nullptr);
  std::vector<Uint32> full = boxShowing(TEXT_30);
  for (int e = 38; e <= 100; e++) {
    runFrames(1);
    EXPECT_EQ(textures["TempMenuText"], last) << "e " << e;
    ASSERT_EQ(regionOf(readScreen(), BOX), full) << "e " << e;
  }
}

// The typewriter keeps one texture, refilled or destroyed before a new one is stored:
// a long reveal, rendered on every frame, holds no more memory at its end
// than early on, and the registry gains no entry.
TEST(Reveal, ReplacesItsTextureWithoutLeaking) {
  ASSERT_EQ(SDL_SetMemoryFunctions(countedMalloc, countedCalloc, countedRealloc, countedFree), 0);
  startChoosing(60);
  std::string text;
  while (text.size() < 400) text += "the quick brown fox jumps over a lazy dog ";
  showText(text);
  runFrames(60);  // glyph caches filled
  size_t entries = textures.size();
  std::vector<long> counts;
  for (int sample = 0; sample < 8; sample++) {
    runFrames(40);  // two FPS rebuilds each, which replace their texture too
    counts.push_back(liveAllocations.load());
  }
  ASSERT_LT(frameCount - dialogueStartFrame, static_cast<int>(text.size()) * 6 / 5);
  // Two allocations come and go with the frames: the window's framebuffer
  // keeps a blit map for each texture drawn on it, and a frame draws only
  // what changed, so the typewriter's and the FPS line's newest textures are
  // drawn or not by the sample's frame. A texture leaked on each frame would
  // add 40 between samples.
  for (size_t i = 1; i < counts.size(); i++) {
    EXPECT_LE(std::labs(counts[i] - counts[0]), 2) << "sample " << i;
  }
  EXPECT_EQ(textures.size(), entries);
  EXPECT_EQ(textures.count("TempMenuText"), 1u);
}

// ---------------------------------------------------------------------------
// The typing sound.
// ---------------------------------------------------------------------------

struct SoundCase {
  const char* name;
  double fps;
  std::vector<int> soundFrames;  // values of e with the typing sound, for TEXT_30
};

static std::ostream& operator<<(std::ostream& out, const SoundCase& c) { return out << c.name; }

class TypingSound : public testing::TestWithParam<SoundCase> {};

TEST_P(TypingSound, StartsExactlyOnTheFramesWhoseCountGrew) {
  const SoundCase& c = GetParam();
  startChoosing(c.fps);
  showText(TEXT_30);
  std::vector<int> heard;
  for (int e = 0; e <= 80; e++) {
    haltSounds();
    runFrames(1);
    if (typingSoundStarted()) heard.push_back(e);
  }
  EXPECT_EQ(heard, c.soundFrames);
}

static std::vector<int> sixtyFramesASecond() {
  // 2 to 6, not 7, 8 to 12, not 13, ... up to 36: five frames in six.
  std::vector<int> frames;
  for (int e = 2; e <= 37; e++) {
    if (e % 6 != 1) frames.push_back(e);
  }
  return frames;
}

static std::vector<int> everyFrameUpTo(int last) {
  std::vector<int> frames;
  for (int e = 0; e <= last; e++) frames.push_back(e);
  return frames;
}

INSTANTIATE_TEST_SUITE_P(
    Rates, TypingSound,
    testing::Values(SoundCase{"Sixty", 60, sixtyFramesASecond()},
                    // One byte a frame: from e = 0, while r < 31.
                    SoundCase{"Fifty", 50, everyFrameUpTo(30)},
                    // 1.67 bytes a frame: every frame while r < 31 (e < 18.6).
                    SoundCase{"Thirty", 30, everyFrameUpTo(18)}),
    caseName<SoundCase>);

// A completed text stays silent, and a restarted one types again.
TEST(TypingSoundAgain, SilentOnceCompleteAndAgainAfterARestart) {
  startChoosing(60);
  showText(TEXT_30);
  runFrames(40);
  for (int e = 40; e < 60; e++) {
    haltSounds();
    runFrames(1);
    EXPECT_FALSE(typingSoundStarted()) << "e " << e;
  }
  dialogueStartFrame = frameCount;
  std::vector<bool> heard;
  for (int e = 0; e < 4; e++) {
    haltSounds();
    runFrames(1);
    heard.push_back(typingSoundStarted());
  }
  EXPECT_EQ(heard, (std::vector<bool>{false, false, true, true}));
}

// At a negative frame rate the revealed count would be negative: it counts
// as nothing, so the box shows the asterisk alone and no typing sound plays.
TEST(TypingSoundAgain, NegativeRateRevealsNothingAndStaysSilent) {
  startGame(-60);
  holdSoundsOnChannels();
  runFrames(3);
  ASSERT_EQ(phase, PHASE_PLAYER);  // the first turn's two seconds are already over
  ASSERT_EQ(subState, SUB_CHOOSING);
  for (int frame = 0; frame < 60; frame++) {
    haltSounds();
    runFrames(1);
    EXPECT_FALSE(typingSoundStarted()) << "frame " << frameCount - 1;
    EXPECT_EQ(textures["TempMenuText"], nullptr);
  }
  EXPECT_EQ(regionOf(readScreen(), BOX), boxShowing(""));
}

// ---------------------------------------------------------------------------
// A cut inside a character.
// ---------------------------------------------------------------------------

// At 50 frames per second e bytes are revealed on frame e. The frames whose
// cut falls inside a Chinese character look exactly like the frame of the
// complete prefix before them.
TEST(CutCharacter, LooksLikeThePreviousCompletePrefix) {
  startChoosing(50);
  const std::string text = "德国球 ok";
  // The font draws something for a stray byte, so the cut would show.
  SDL_Texture* whole = renderBoxText("德");
  SDL_Texture* stray = renderBoxText(text.substr(0, 4));
  ASSERT_FALSE(samePicture(whole, stray));
  SDL_DestroyTexture(whole);
  SDL_DestroyTexture(stray);

  showText(text);
  std::vector<std::vector<Uint32>> boxes;
  for (int e = 0; e <= 9; e++) {
    runFrames(1);
    boxes.push_back(regionOf(readScreen(), BOX));
  }
  EXPECT_EQ(boxes[0], boxShowing(""));
  EXPECT_EQ(boxes[1], boxes[0]);
  EXPECT_EQ(boxes[2], boxes[0]);
  EXPECT_EQ(boxes[3], boxShowing("德"));
  EXPECT_EQ(boxes[4], boxes[3]);
  EXPECT_EQ(boxes[5], boxes[3]);
  EXPECT_EQ(boxes[6], boxShowing("德国"));
  EXPECT_NE(boxes[6], boxes[3]);
  EXPECT_EQ(boxes[7], boxes[6]);
  EXPECT_EQ(boxes[8], boxes[6]);
  EXPECT_EQ(boxes[9], boxShowing("德国球"));
}

// The opening text begins with Chinese: on the first frames of the player's
// turn the box shows the asterisk alone until the first character is whole.
TEST(CutCharacter, OpeningTextStartsWithTheAsteriskAlone) {
  startGame(60);
  runUntilFrame(121);
  runFrames(1);  // the first turn ends in frame 121; its heart is still in the box
  ASSERT_EQ(phase, PHASE_PLAYER);
  EXPECT_EQ(dialogueStartFrame, 121);
  std::vector<std::string> expected = {"", "", "", "", "一", "一", "一", "一", "一把"};
  for (size_t e = 1; e < expected.size(); e++) {
    runFrames(1);
    EXPECT_EQ(regionOf(readScreen(), BOX), boxShowing(expected[e])) << "e " << e;
  }
}

// ---------------------------------------------------------------------------
// Every built-in text, at every rate: it finishes, and no character moves.
// ---------------------------------------------------------------------------

namespace {

struct BuiltInText {
  std::string name;
  std::string text;
};

std::vector<BuiltInText> builtInTexts() {
  std::vector<BuiltInText> texts;
  for (size_t i = 0; i < flavourTexts.size(); i++) {
    texts.push_back({"flavour text " + std::to_string(i), flavourTexts[i]});
  }
  for (const Item& item : ITEMS) texts.push_back({item.key, item.description});
  texts.push_back({"MERCY reply", MERCY_REPLY});
  texts.push_back({"game-over text", std::string(GAME_OVER_TEXT) + VERSION_LABEL});
  return texts;
}

// The frames a text takes at this rate until the typewriter stops rendering,
// and some to spare: r = 50 / fps x e reaches L + 1 with a frame's worth left.
int64_t framesToFinish(const std::string& text, double fps) {
  return static_cast<int64_t>((static_cast<double>(text.size()) + 2.0) * fps / 50.0) + 3;
}

// A texture's pixels as alpha only (the text is white), and 0 outside it.
struct Coverage {
  int w = 0, h = 0;
  std::vector<Uint32> pixels;
  Uint32 at(int x, int y) const {
    if (x >= w || y >= h) return 0;
    return pixels[static_cast<size_t>(y * w + x)] >> 24;
  }
};

Coverage coverageOf(SDL_Texture* texture) {
  Coverage c;
  c.pixels = readTexture(texture, c.w, c.h);
  return c;
}

// The rows where a line's glyphs, one pixel taller than the line, meet the
// next line's: the finished text sums both lines' coverage there.
bool lineMeetingRow(int y) { return y % TTF_FontLineSkip(fonts[FONT_NAME][30]) == 0; }

// Lit pixels, leaving out the rows where lines meet: the same for the same
// characters wherever lines break.
int litOffMeetingRows(const Coverage& c) {
  int lit = 0;
  for (int y = 0; y < c.h; y++) {
    if (lineMeetingRow(y)) continue;
    for (int x = 0; x < c.w; x++) lit += c.at(x, y) > 0 ? 1 : 0;
  }
  return lit;
}

}  // namespace

struct FinishCase {
  const char* name;
  double fps;
};

static std::ostream& operator<<(std::ostream& out, const FinishCase& c) { return out << c.name; }

class EveryText : public testing::TestWithParam<FinishCase> {};

// Below 50 frames per second several bytes appear a frame, so r can pass
// L + 1 while the frame before showed only part of the text: that frame
// still renders, and the text ends whole. Once whole it is not rendered again.
TEST_P(EveryText, FinishesAsTheWholeText) {
  const FinishCase& c = GetParam();
  startChoosing(c.fps);
  for (const BuiltInText& t : builtInTexts()) {
    SCOPED_TRACE(t.name + " at " + std::to_string(c.fps) + " fps");
    showText(t.text);
    runFrames(framesToFinish(t.text, c.fps));
    SDL_Texture* whole = renderBoxText(t.text);
    EXPECT_TRUE(samePicture(textures["TempMenuText"], whole));
    SDL_DestroyTexture(whole);
    EXPECT_EQ(regionOf(readScreen(), BOX), boxShowing(t.text));
    putSentinel();
    haltSounds();
    runFrames(1);
    EXPECT_TRUE(sentinelDrawn()) << "rendered again after it was complete";
    EXPECT_FALSE(typingSoundStarted());
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, EveryText,
                         testing::Values(FinishCase{"Sixty", 60}, FinishCase{"Fifty", 50},
                                         FinishCase{"Thirty", 30}, FinishCase{"TwentyFive", 25},
                                         FinishCase{"TwentyFour", 24}, FinishCase{"Fifteen", 15},
                                         FinishCase{"Six", 6}, FinishCase{"One", 1},
                                         FinishCase{"OneFortyFour", 144}),
                         caseName<FinishCase>);

// At 60 a 30-byte text renders up to e = 37 and no more (the table above); at 25 a
// 31-byte one shows 30 bytes at e = 15 and r = 32 at e = 16 passes L + 1:
// e = 16 still renders (the whole text, with its typing sound), e = 17 not.
TEST(EveryTextFinishes, RendersOneFrameMoreOnlyWhenTheFrameBeforeShowedAPart) {
  startChoosing(25);
  const std::string text = "Thirty-one bytes of ASCII text.";
  ASSERT_EQ(text.size(), 31u);
  showText(text);
  std::vector<int> rendered, sounded;
  for (int e = 0; e <= 20; e++) {
    putSentinel();
    haltSounds();
    runFrames(1);
    if (!sentinelDrawn()) rendered.push_back(e);
    if (typingSoundStarted()) sounded.push_back(e);
    if (e == 16) {
      SDL_Texture* whole = renderBoxText(text);
      EXPECT_TRUE(samePicture(textures["TempMenuText"], whole));
      SDL_DestroyTexture(whole);
    }
  }
  EXPECT_EQ(rendered, everyFrameUpTo(16));
  EXPECT_EQ(sounded, everyFrameUpTo(16));
}

class EveryTextInPlace : public testing::TestWithParam<size_t> {};

// Every frame of the reveal at 60: each lit pixel is lit in the finished text
// too, with the finished text's value (on the rows where two lines meet, a
// glyph of the next line not yet shown adds to it later); a lit pixel never
// goes dark or dims on a later frame, so no character ever moves; and the
// lit pixels are as many as the revealed characters have, so each is drawn.
TEST_P(EveryTextInPlace, EachCharacterIsWhereTheFinishedTextHasIt) {
  startChoosing(60);
  const BuiltInText t = builtInTexts()[GetParam()];
  SCOPED_TRACE(t.name);
  SDL_Texture* wholeTexture = renderBoxText(t.text);
  const Coverage whole = coverageOf(wholeTexture);
  SDL_DestroyTexture(wholeTexture);
  showText(t.text);
  Coverage before;
  for (int64_t e = 0; e <= framesToFinish(t.text, 60); e++) {
    runFrames(1);
    SCOPED_TRACE("e " + std::to_string(e));
    const Coverage shown = coverageOf(textures["TempMenuText"]);
    for (int y = 0; y < shown.h; y++) {
      for (int x = 0; x < shown.w; x++) {
        Uint32 a = shown.at(x, y);
        if (a == 0) continue;
        ASSERT_GT(whole.at(x, y), 0u) << "lit outside the finished text at " << x << "," << y;
        if (lineMeetingRow(y)) {
          ASSERT_LE(a, whole.at(x, y)) << x << "," << y;
        } else {
          ASSERT_EQ(a, whole.at(x, y)) << x << "," << y;
        }
      }
    }
    for (int y = 0; y < before.h; y++) {
      for (int x = 0; x < before.w; x++) {
        ASSERT_GE(shown.at(x, y), before.at(x, y)) << "went dark at " << x << "," << y;
      }
    }
    // The revealed characters laid out on their own, wherever their lines break.
    int bytes = static_cast<int>(50.0 / 60.0 * static_cast<double>(e));
    SDL_Texture* own = renderBoxText(completeUtf8Prefix(t.text, bytes));
    EXPECT_EQ(litOffMeetingRows(shown), litOffMeetingRows(coverageOf(own)));
    SDL_DestroyTexture(own);
    before = shown;
  }
  EXPECT_EQ(before.pixels.size(), whole.pixels.size());
  for (int y = 0; y < whole.h; y++) {
    for (int x = 0; x < whole.w; x++) ASSERT_EQ(before.at(x, y), whole.at(x, y)) << x << "," << y;
  }
}

// In the order of builtInTexts().
const char* const BUILT_IN_NAMES[15] = {
    "Flavour0", "Flavour1",  "Flavour2", "Flavour3",     "Flavour4",  "RedBayberry", "ChickenSoup", "CaliforniaPrune",
    "Chocolate", "BirdJam", "Apple",     "Sausage",      "Milk",      "MercyReply",  "GameOverText"};

INSTANTIATE_TEST_SUITE_P(BuiltIn, EveryTextInPlace, testing::Range<size_t>(0, 15),
                         [](const testing::TestParamInfo<size_t>& param) {
                           return std::string(BUILT_IN_NAMES[param.param]);
                         });

// The line starts of the whole text, for texts whose breaks are known.
struct LayoutCase {
  const char* name;
  const char* text;
  std::vector<size_t> starts;
};

static std::ostream& operator<<(std::ostream& out, const LayoutCase& c) { return out << c.name; }

class Layout : public testing::TestWithParam<LayoutCase> {};

// The renderer puts 31 ASCII letters in 470 px; it breaks after
// the last space that fits, cuts a word with none, and ends a line at '\n'.
// The prefix written with these breaks renders the whole text unchanged.
TEST_P(Layout, BreaksWhereTheRendererDoes) {
  const LayoutCase& c = GetParam();
  startGame(60);
  EXPECT_EQ(wrappedLineStarts(c.text), c.starts);
  std::string withBreaks = c.text;
  for (size_t start : c.starts) {
    if (withBreaks[start - 1] == ' ') withBreaks[start - 1] = '\n';
  }
  SDL_Texture* wrapped = renderBoxText(c.text);
  SDL_Texture* broken = renderBoxText(withBreaks);
  EXPECT_TRUE(samePicture(wrapped, broken));
  SDL_DestroyTexture(wrapped);
  SDL_DestroyTexture(broken);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Layout,
    testing::Values(LayoutCase{"OneLine", "short", {}},
                    LayoutCase{"AtTheLastSpace", "one two three four five six seven eight", {28}},
                    LayoutCase{"ALongWordIsCut", "abcdefghijklmnopqrstuvwxyzabcdefghij", {31}},
                    // 28 Chinese characters fit.
                    LayoutCase{"ChineseWithoutSpacesIsCut",
                               "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十", {84}},
                    LayoutCase{"SpacesRunToTheNextLine", "aaaaaaaaaaaaaaaaaaaaaaa   bbbbbbbbbbbbb", {26}},
                    LayoutCase{"NewLines", "ab\ncd\n\nef", {3, 6, 7}},
                    LayoutCase{"OpeningText", "一把崭新的 Gewehr 43 爬上了你的脊背, 你觉得有点痒......",
                               {26, 49}}),
    caseName<LayoutCase>);
