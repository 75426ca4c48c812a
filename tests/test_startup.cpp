// Start-up and shutdown in-process: what start-up leaves behind, the heart's
// speed it derives from the rate, the battle's starting values, what the
// orderly shutdown releases and logs, and the battle music when start-up
// ends on a missing file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

// ---------------------------------------------------------------------------
// What start-up leaves behind, in-process
// ---------------------------------------------------------------------------

TEST(StartUp, OpensTheWindowAudioFontsAndTablesAsTheBattleNeeds) {
  startGame();
  ASSERT_NE(window, nullptr);
  ASSERT_NE(renderer, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(window), "Kestrune 设计者：Quillon 开发者：Harrow17");
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  EXPECT_STREQ(info.name, "software");
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  SDL_GetRenderDrawBlendMode(renderer, &mode);
  EXPECT_EQ(mode, SDL_BLENDMODE_BLEND);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), static_cast<Uint32>(SDL_INIT_EVERYTHING));

  int frequency = 0, channels = 0;
  Uint16 format = 0;
  ASSERT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);
  EXPECT_EQ(frequency, 22050);
  EXPECT_EQ(format, AUDIO_S16LSB);
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  EXPECT_EQ(Mix_VolumeMusic(-1), 60);
  EXPECT_EQ(musicTracks.size(), 2u);
  EXPECT_NE(musicTracks["1"], nullptr);
  EXPECT_NE(musicTracks["mus_gameover"], nullptr);
  for (const char* sound : {"slice", "menumove", "menuconfirm", "uifont"}) {
    EXPECT_NE(soundChunks[sound], nullptr) << sound;
  }
  EXPECT_EQ(soundChunks.size(), 4u);

  ASSERT_EQ(fonts.size(), 1u);
  ASSERT_EQ(fonts[FONT_NAME].size(), 2u);
  EXPECT_EQ(TTF_FontHeight(fonts[FONT_NAME][24]), 24);
  EXPECT_EQ(TTF_FontHeight(fonts[FONT_NAME][30]), 30);
  for (int size = 0; size < 256; size++) {
    EXPECT_EQ(fontSizesWanted[size], size == 24 || size == 30) << size;
  }

  EXPECT_EQ(itemDescriptions.size(), 8u);
  std::map<int, int> pairs = {{SDLK_UP, SDLK_DOWN}, {SDLK_DOWN, SDLK_UP},
                              {SDLK_LEFT, SDLK_RIGHT}, {SDLK_RIGHT, SDLK_LEFT}};
  EXPECT_EQ(oppositeKey, pairs);
}

struct SpeedCase {
  double fps, speed;
};
static void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.fps << " fps"; }

class HeartSpeed : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(HeartSpeed, CoversOneHundredEightyPixelsASecondAtAnyRate) {
  startGame(GetParam().fps);
  EXPECT_EQ(heartSpeed, GetParam().speed);
}

INSTANTIATE_TEST_SUITE_P(Table, HeartSpeed,
                         ::testing::Values(SpeedCase{60.0, 3.0}, SpeedCase{30.0, 6.0},
                                           SpeedCase{120.0, 1.5}, SpeedCase{12.5, 14.4},
                                           SpeedCase{-60.0, -3.0}));

// The window presents through its own framebuffer where the video driver
// has one; elsewhere (Wayland, Cocoa) SDL's default stands.
TEST(StartUp, TheFramebufferHintIsOnlyForDriversWithANativeFramebuffer) {
  for (const char* driver : {"x11", "windows", "dummy", "offscreen"}) {
    EXPECT_TRUE(hasNativeFramebuffer(driver)) << driver;
  }
  for (const char* driver : {"wayland", "cocoa", "KMSDRM", "RPI", "vivante", "emscripten", "",
                             "X11", "x11 "}) {
    EXPECT_FALSE(hasNativeFramebuffer(driver)) << driver;
  }
  EXPECT_EQ(SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION), nullptr);
  startGame();
  EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "dummy");
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION), "0");
}

// The shutdown in-process: an entry that was only ever looked up is released
// and logged with the rest, in key order, before the fonts.
TEST(StartUp, ShutdownLogsEveryEntryIncludingNullOnes) {
  startGame();
  runFrames(1);
  SDL_Texture* looked = textures["Never Made"];
  EXPECT_EQ(looked, nullptr);
  size_t entries = textures.size();
  logLines.clear();
  shutdownGame();
  std::vector<std::string> keys;
  for (const std::string& line : logLines) {
    if (line.rfind("Destroy Texture ", 0) == 0) keys.push_back(line.substr(16));
  }
  EXPECT_NE(std::find(keys.begin(), keys.end(), "Never Made"), keys.end());
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end(), byteLess));
  EXPECT_EQ(keys.size(), entries);
  ASSERT_FALSE(logLines.empty());
  EXPECT_EQ(logLines.back(), "SDL2 Quit");
  EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
  // Nothing released is left behind for a later start-up to find.
  EXPECT_TRUE(textures.empty());
  EXPECT_TRUE(fonts.empty());
  EXPECT_TRUE(musicTracks.empty());
  EXPECT_TRUE(soundChunks.empty());
  EXPECT_TRUE(scaledCopies.empty());
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(renderer, nullptr);
}

// ---------------------------------------------------------------------------
// The battle's state at the start and before the first frame
// ---------------------------------------------------------------------------

// A process of its own (the death test's child runs this test alone, from
// the program's start): no game, the default rate, empty tables.
static std::string processStartValues() {
  std::ostringstream out;
  out << "window " << (window != nullptr) << " renderer " << (renderer != nullptr) << " rate "
      << targetFps << " textures " << textures.size() << " fonts " << fonts.size() << " music "
      << musicTracks.size() << " sounds " << soundChunks.size() << " copies "
      << scaledCopies.size() << " speed " << heartSpeed << " opposite " << oppositeKey.size()
      << " descriptions " << itemDescriptions.size();
  return out.str();
}

TEST(BattleState, AProcessStartsWithNoGameAndTheDefaultRate) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::fprintf(stderr, "[%s]\n", processStartValues().c_str());
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "window 0 renderer 0 rate 60 textures 0 fonts 0 music 0 sounds 0 copies 0 speed 0 "
      "opposite 0 descriptions 0");
}

TEST(BattleState, StartingValuesAfterStartUp) {
  startGame();
  EXPECT_EQ(frameCount, 0);
  EXPECT_EQ(measuredFps, 0.0);
  EXPECT_FALSE(quitRequested);
  EXPECT_EQ(phase, PHASE_ENEMY);
  EXPECT_EQ(turn, 1);
  EXPECT_EQ(menuChoice, CHOICE_FIGHT);
  EXPECT_EQ(subState, SUB_CHOOSING);
  EXPECT_EQ(itemPage, 1);
  EXPECT_EQ(itemSlot, 1);
  EXPECT_EQ(enemyTurnStartFrame, 0);
  EXPECT_EQ(hp, 92.0);
  EXPECT_EQ(shownHp, 92.0);
  EXPECT_EQ(heartPos.x, -100.0f);
  EXPECT_EQ(heartPos.y, -100.0f);
  EXPECT_EQ(heartShown, 1);
  EXPECT_TRUE(heldKeys.empty());
  EXPECT_EQ(enemyShown, 1);
  EXPECT_EQ(enemyBob, 0.0);
  EXPECT_EQ(battleBox.x, 0);
  EXPECT_EQ(battleBox.y, 0);
  EXPECT_EQ(battleBox.w, 0);
  EXPECT_EQ(battleBox.h, 0);
  EXPECT_EQ(targetCursorX, 0.0);
  EXPECT_FALSE(attackLocked);
  EXPECT_EQ(attackLockFrame, 0);
  EXPECT_FALSE(missShown);
  EXPECT_EQ(missFrame, 0);
  EXPECT_EQ(dialogueStartFrame, 0);
  ASSERT_EQ(flavourTexts.size(), 5u);
  EXPECT_EQ(dialogueText, "一把崭新的 Gewehr 43 爬上了你的脊背, 你觉得有点痒......");
  EXPECT_EQ(dialogueText, flavourTexts[0]);
  std::vector<std::string> items = {"*Red Bayberry", "*Chicken Soup", "*California Prune",
                                    "*Chocolate",    "*Bird Jam",     "*Apple",
                                    "*Sausage",      "*Milk"};
  EXPECT_EQ(inventory, items);
  EXPECT_EQ(heartSpeed, 3.0);
}

// ---------------------------------------------------------------------------
// The battle music at a failed start-up
// ---------------------------------------------------------------------------

// The exit is watched from an exit handler: the battle music is already
// playing when a later step fails, and not yet when a track fails.
static void reportMusicAtExit() {
  std::fprintf(stderr, "music playing at exit: %d\n", Mix_PlayingMusic());
}

// A death test's child that runs the test afresh (the threadsafe style, and
// every death test on Windows) makes a folder of its own, which it removes as
// it exits, after the report (files the game still holds open stay on Windows).
static std::filesystem::path gameFolder;
static void removeGameFolder() {
  std::error_code ignored;
  std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
  std::filesystem::remove_all(gameFolder, ignored);
}

struct MusicAtExit {
  std::string file;  // under resources/, removed
  int code;          // the exit code start-up ends with
  int playing;
};
static void PrintTo(const MusicAtExit& c, std::ostream* os) { *os << c.file; }

class MusicAtFailure : public ::testing::TestWithParam<MusicAtExit> {};

TEST_P(MusicAtFailure, BattleMusicHasStartedBeforeTheSoundsLoad) {
  const MusicAtExit& c = GetParam();
  TempDir dir;
  std::filesystem::copy("resources", dir.path / "resources",
                        std::filesystem::copy_options::recursive);
  ASSERT_TRUE(std::filesystem::remove(dir.path / "resources" / c.file)) << c.file;
  EXPECT_EXIT(
      {
        std::error_code error;
        std::filesystem::current_path(dir.path, error);
        if (error) std::exit(120);
        gameFolder = dir.path;
        std::atexit(removeGameFolder);
        leaksOnPurpose = true;
        std::atexit(reportMusicAtExit);
        startGame();
      },
      ::testing::ExitedWithCode(exitCodeAsSeen(c.code)),
      "music playing at exit: " + std::to_string(c.playing));
}

INSTANTIATE_TEST_SUITE_P(Table, MusicAtFailure,
                         ::testing::Values(MusicAtExit{"Audio/mus_gameover.ogg", -8, 0},
                                           MusicAtExit{"Sounds/slice.wav", -9, 1},
                                           MusicAtExit{"Sounds/Voices/uifont.wav", -9, 1},
                                           MusicAtExit{"Sprites/UI/Fonts/defaultV2.ttf", -5, 1},
                                           MusicAtExit{"Sprites/qz-heart.png", -114514, 1}));
