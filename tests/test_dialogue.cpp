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
void putSentinel() {
  SDL_Texture*& entry = textures["TempMenuText"];
  SDL_DestroyTexture(entry);
  entry = makeSolidTexture(8, 8, {0x00, 0xC8, 0x64, 255});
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

std::ostream& operator<<(std::ostream& out, const PrefixCase& c) { return out << c.name; }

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

// While the text grows it is rendered anew on every frame, up to e = 37 for
// 30 bytes at 60 (r = 30.8 < 31); from e = 38 the stored texture is drawn.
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

// The typewriter's one texture is destroyed before each new one is stored:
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
  for (size_t i = 1; i < counts.size(); i++) EXPECT_EQ(counts[i], counts[0]) << "sample " << i;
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

std::ostream& operator<<(std::ostream& out, const SoundCase& c) { return out << c.name; }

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

std::vector<int> sixtyFramesASecond() {
  // 2 to 6, not 7, 8 to 12, not 13, ... up to 36: five frames in six.
  std::vector<int> frames;
  for (int e = 2; e <= 37; e++) {
    if (e % 6 != 1) frames.push_back(e);
  }
  return frames;
}

std::vector<int> everyFrameUpTo(int last) {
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
