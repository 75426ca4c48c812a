// The end of the battle: the death check at the start of a frame, the switch
// to the game-over phase with its music, the game-over screen's layers, and
// Enter as the one key that leaves it. Real frames, real mixer, real pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "harness.h"

namespace {

const char* const GAME_OVER_MESSAGE =
    "你的决心破碎了... 你可以的,再接再厉! By Harrow17 按[Enter]以退出...... Version indev 1.8";
const char* const OPENING_TEXT = "一把崭新的 Gewehr 43 爬上了你的脊背, 你觉得有点痒......";
const int BATTLE_MUSIC_VOLUME = 60;
const int GAME_OVER_MUSIC_VOLUME = 100;

const SDL_Rect WINDOW{0, 0, 800, 600};

// The whole window as the game's renderer draws these textures, at their
// natural sizes, onto black.
std::vector<Uint32> composedScreen(const std::vector<Layer>& layers) { return composed(WINDOW, layers); }

std::vector<Uint32> screenRgb() { return regionOf(readScreen(), WINDOW); }

// The game-over screen: FPS line, asterisk, message, picture; nothing else.
std::vector<Uint32> gameOverScreen() {
  return composedScreen({{textures["FPS"], 0, 0},
                         {textures["*Text"], 155, 325},
                         {textures["TempMenuText"], 187, 325},
                         {textures["spr_gameoverbg_0"], 100, 100}});
}

int countDifferences(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
  int count = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); i++) count += a[i] != b[i] ? 1 : 0;
  return count;
}

// A music track that tells itself apart from the game's own by its length:
// one of the game's sound files, opened as music, under "mus_gameover".
double putProbeUnderGameOverMusic() {
  Mix_Music* probe = Mix_LoadMUS("resources/Sounds/slice.wav");
  EXPECT_NE(probe, nullptr) << SDL_GetError();
  Mix_FreeMusic(musicTracks["mus_gameover"]);
  musicTracks["mus_gameover"] = probe;
  double length = Mix_MusicDuration(probe);
  EXPECT_GT(length, 0.0);
  EXPECT_NE(length, Mix_MusicDuration(musicTracks["1"]));
  return length;
}

// Everything a key could change on the game-over screen.
struct Snapshot {
  int phase, menuChoice, subState, itemPage, itemSlot;
  int64_t dialogueStartFrame;
  int turn;
  std::string dialogueText;
  float heartX, heartY;
  std::unordered_map<int, bool> heldKeys;
  size_t items;
  double hp;
  bool quitRequested, attackLocked;
  bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot() {
  return {phase,        menuChoice, subState,   itemPage, itemSlot,      dialogueStartFrame,
          turn,         dialogueText, heartPos.x, heartPos.y, heldKeys, inventory.size(),
          hp,           quitRequested, attackLocked};
}

std::ostream& operator<<(std::ostream& out, const Snapshot& s) {
  return out << "phase " << s.phase << " choice " << s.menuChoice << " sub " << s.subState
             << " textStart " << s.dialogueStartFrame << " heart " << s.heartX << "," << s.heartY
             << " quit " << s.quitRequested;
}

}  // namespace

// ---------------------------------------------------------------------------
// The death check.
// ---------------------------------------------------------------------------

// Values that are not dead, one after another in one game: none ends the
// battle, so each following frame tests the next value.
TEST(DeathCheck, AnyPositiveValueAndNaNAreNotDead) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  startGame();
  runUntilFrame(5);
  for (double value : {std::numeric_limits<double>::denorm_min(), 1e-300, 0.5, nan,
                       std::numeric_limits<double>::infinity()}) {
    hp = value;
    shownHp = 92;
    runFrames(1);
    EXPECT_EQ(phase, PHASE_ENEMY) << "hp " << value;
    EXPECT_EQ(dialogueText, OPENING_TEXT) << "hp " << value;
    EXPECT_EQ(Mix_VolumeMusic(-1), BATTLE_MUSIC_VOLUME) << "hp " << value;
  }
}

// Zero or less: the frame that starts with it is already the game over.
class Dies : public testing::TestWithParam<double> {};

TEST_P(Dies, AtTheStartOfTheFrame) {
  startGame();
  runUntilFrame(5);
  hp = GetParam();
  runFrames(1);
  EXPECT_EQ(phase, PHASE_GAME_OVER);
  EXPECT_EQ(hp, 92.0);
  EXPECT_EQ(dialogueStartFrame, 5);
}

INSTANTIATE_TEST_SUITE_P(ZeroOrLess, Dies,
                         testing::Values(0.0, -0.0, -std::numeric_limits<double>::denorm_min(),
                                         -1.0, -9907.0, -std::numeric_limits<double>::infinity()));

// ---------------------------------------------------------------------------
// The switch to the game-over phase.
// ---------------------------------------------------------------------------

TEST(EnterGameOver, RefillsSwitchesRestartsTheTextAndSwapsTheMusic) {
  startPlayerTurn();
  pressKey(SDLK_LEFT);
  pressKey(SDLK_RETURN);  // the MERCY label is open
  runFrames(3);
  ASSERT_EQ(menuChoice, CHOICE_MERCY);
  ASSERT_EQ(subState, SUB_SCREEN);
  double probeLength = putProbeUnderGameOverMusic();
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  EXPECT_EQ(Mix_VolumeMusic(-1), BATTLE_MUSIC_VOLUME);
  EXPECT_EQ(Mix_MusicDuration(nullptr), Mix_MusicDuration(musicTracks["1"]));

  int64_t frame = frameCount;
  hp = 0.0;
  shownHp = 30.0;
  runFrames(1);
  EXPECT_EQ(phase, PHASE_GAME_OVER);
  EXPECT_EQ(hp, 92.0);
  EXPECT_EQ(shownHp, 92.0);  // raised by the HP step of the same frame
  EXPECT_EQ(dialogueStartFrame, frame);
  EXPECT_EQ(dialogueText, GAME_OVER_MESSAGE);
  EXPECT_EQ(dialogueText.size(), 107u);
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  EXPECT_EQ(Mix_VolumeMusic(-1), GAME_OVER_MUSIC_VOLUME);
  EXPECT_EQ(Mix_MusicDuration(nullptr), probeLength) << "the game-over track is not the one playing";

  // The check never fires again: the reveal is not restarted.
  runFrames(100);
  EXPECT_EQ(phase, PHASE_GAME_OVER);
  EXPECT_EQ(dialogueStartFrame, frame);
  EXPECT_EQ(Mix_VolumeMusic(-1), GAME_OVER_MUSIC_VOLUME);
}

// The game-over track loops: it still plays well after its own length.
TEST(EnterGameOver, TheGameOverMusicLoops) {
  startGame();
  runUntilFrame(3);
  double probeLength = putProbeUnderGameOverMusic();
  ASSERT_LT(probeLength, 1.0);
  hp = 0.0;
  runFrames(1);
  ASSERT_EQ(phase, PHASE_GAME_OVER);
  Uint64 start = SDL_GetTicks64();
  while (SDL_GetTicks64() - start < static_cast<Uint64>(probeLength * 1000.0) * 3 + 300) {
    runFrames(1);
    SDL_Delay(10);
  }
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  EXPECT_EQ(Mix_MusicDuration(nullptr), probeLength);
}

// ---------------------------------------------------------------------------
// The game-over screen.
// ---------------------------------------------------------------------------

// From the frame of the switch on, the frame shows the FPS line, the message
// and the picture over black: no enemy, box, status line, heart or buttons.
TEST(GameOverScreen, ShowsOnlyTheFpsLineTheMessageAndThePicture) {
  startPlayerTurn();
  runFrames(5);
  std::vector<Uint32> battle = screenRgb();
  hp = 0.0;
  int64_t frame = frameCount;
  runFrames(1);
  ASSERT_EQ(phase, PHASE_GAME_OVER);
  EXPECT_EQ(textures["TempMenuText"], nullptr) << "the message starts empty";
  std::vector<Uint32> first = screenRgb();
  EXPECT_EQ(countDifferences(first, gameOverScreen()), 0);
  EXPECT_GT(countDifferences(first, battle), 1000);

  // The message grows at the typewriter's pace; every frame keeps the layers.
  for (int e = 1; e <= 140; e++) {
    runFrames(1);
    ASSERT_EQ(countDifferences(screenRgb(), gameOverScreen()), 0) << "e " << e;
  }
  EXPECT_EQ(frameCount - frame, 141);

  // The whole message, wrapped in the box's width, in white at 30 points.
  SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(fonts[FONT_NAME][30], GAME_OVER_MESSAGE,
                                                        {255, 255, 255, 255}, 470);
  SDL_Texture* reference = SDL_CreateTextureFromSurface(renderer, surface);
  SDL_FreeSurface(surface);
  int w = 0, h = 0, rw = 0, rh = 0;
  std::vector<Uint32> shown = readTexture(textures["TempMenuText"], w, h);
  std::vector<Uint32> wanted = readTexture(reference, rw, rh);
  SDL_DestroyTexture(reference);
  EXPECT_EQ(w, rw);
  EXPECT_EQ(h, rh);
  EXPECT_TRUE(shown == wanted) << "the message shown is not the whole game-over message";

  // The picture is really there, at (100, 100): its top-left pixel region
  // differs from black wherever the picture is opaque.
  SDL_Point picture = textureSize(textures["spr_gameoverbg_0"]);
  EXPECT_GT(picture.x, 0);
  std::vector<Uint32> black = composedScreen({});
  EXPECT_GT(countDifferences(screenRgb(), black), picture.x);
}

// ---------------------------------------------------------------------------
// Leaving the game-over screen: Enter, and only Enter.
// ---------------------------------------------------------------------------

TEST(GameOverKeys, OtherKeysDoNothingAndEnterQuits) {
  startGame();
  runUntilFrame(3);
  hp = 0.0;
  runFrames(10);
  ASSERT_EQ(phase, PHASE_GAME_OVER);
  const std::vector<SDL_Keycode> others = {SDLK_x,  SDLK_ESCAPE, SDLK_LEFT,  SDLK_RIGHT,
                                           SDLK_UP, SDLK_DOWN,   SDLK_SPACE, SDLK_KP_ENTER,
                                           SDLK_a,  SDLK_z};
  for (SDL_Keycode key : others) {
    Snapshot before = snapshot();
    pressKey(key);
    EXPECT_EQ(snapshot(), before) << "key " << key;
  }
  // Releasing Enter is not pressing it.
  Snapshot before = snapshot();
  pushKeyUp(SDLK_RETURN);
  runUntilTaken();
  EXPECT_EQ(snapshot(), before);
  EXPECT_FALSE(quitRequested);

  pressKey(SDLK_RETURN);
  EXPECT_TRUE(quitRequested);
  EXPECT_EQ(phase, PHASE_GAME_OVER);
}

// Enter on the game-over screen ends the real frame loop after its pass, and
// the orderly shutdown follows.
TEST(GameOverKeys, EnterEndsTheFrameLoopAndShutdownFollows) {
  startGame();
  runUntilFrame(3);
  hp = 0.0;
  runFrames(10);
  ASSERT_EQ(phase, PHASE_GAME_OVER);
  ASSERT_EQ(queuedEvents(), 0);
  pushKeyDown(SDLK_RETURN);
  int64_t before = frameCount;
  runFrameLoop();
  EXPECT_TRUE(quitRequested);
  EXPECT_EQ(frameCount - before, 1) << "the first pass takes Enter";
  EXPECT_EQ(queuedEvents(), 0);
  shutdownGame();
  ASSERT_FALSE(logLines.empty());
  EXPECT_EQ(logLines.back(), "SDL2 Quit");
}

// ---------------------------------------------------------------------------
// The poisoned soup, from the menu to the end of the program.
// ---------------------------------------------------------------------------

TEST(ChickenSoup, EndsTheBattleOnTheNextFrameAndEnterQuits) {
  startPlayerTurn();
  double probeLength = putProbeUnderGameOverMusic();
  for (SDL_Keycode key : {SDLK_RIGHT, SDLK_RIGHT, SDLK_RETURN, SDLK_RIGHT}) pressKey(key);
  ASSERT_EQ(inventory[static_cast<size_t>(itemIndex(itemPage, itemSlot))], "*Chicken Soup");

  int itemFrame = pressKey(SDLK_RETURN);
  EXPECT_EQ(hp, 92.0 - 9999.0);
  EXPECT_EQ(subState, SUB_ACTION);
  EXPECT_EQ(phase, PHASE_PLAYER);
  EXPECT_EQ(inventory.size(), 7u);
  // That frame still shows the battle: the box's white border, the bar with
  // the KR part to 92 and no HP part, the number in pink.
  std::vector<Uint32> battle = screenRgb();
  EXPECT_EQ(battle[311 * 800 + 136], 0xFFFFFFu);
  for (int x = 345; x < 445; x++) ASSERT_EQ(battle[static_cast<size_t>(474 * 800 + x)], 0xFF00FFu) << x;
  EXPECT_NE(textures["HP-92-pink\n"], nullptr);
  EXPECT_EQ(Mix_VolumeMusic(-1), BATTLE_MUSIC_VOLUME);

  runFrames(1);
  EXPECT_EQ(phase, PHASE_GAME_OVER);
  EXPECT_EQ(hp, 92.0);
  EXPECT_EQ(shownHp, 92.0);
  EXPECT_EQ(dialogueStartFrame, itemFrame + 1);
  EXPECT_EQ(dialogueText, GAME_OVER_MESSAGE);
  EXPECT_EQ(Mix_VolumeMusic(-1), GAME_OVER_MUSIC_VOLUME);
  EXPECT_EQ(Mix_MusicDuration(nullptr), probeLength);
  EXPECT_EQ(countDifferences(screenRgb(), gameOverScreen()), 0);

  // The Enter that would have left the description now leaves the game.
  runFrames(30);
  pressKey(SDLK_x);
  EXPECT_FALSE(quitRequested);
  pressKey(SDLK_RETURN);
  EXPECT_TRUE(quitRequested);
}
