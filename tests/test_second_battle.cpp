// A second battle in the same process: after shutdownGame, initGame starts a
// battle that plays frame for frame like the first. The same scripted keys
// are played twice and every frame is recorded (its pixels, the battle
// state after it, the sounds it started) and compared.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

// A key event at a moment of the battle, in seconds from its start.
struct ScriptedKey {
  double second;
  Uint32 type;  // SDL_KEYDOWN or SDL_KEYUP
  SDL_Keycode key;
};

struct Script {
  const char* name;
  std::vector<ScriptedKey> keys;
  double seconds;  // how long the battle is played
};

// The opening enemy turn (two seconds): the heart steered right, then up
// and left at once, so both are held together.
const std::vector<ScriptedKey> OPENING = {
    {0.2, SDL_KEYDOWN, SDLK_RIGHT}, {0.7, SDL_KEYUP, SDLK_RIGHT}, {0.9, SDL_KEYDOWN, SDLK_UP},
    {1.0, SDL_KEYDOWN, SDLK_LEFT},  {1.5, SDL_KEYUP, SDLK_UP},    {1.6, SDL_KEYUP, SDLK_LEFT},
};

std::vector<ScriptedKey> after(const std::vector<ScriptedKey>& first,
                               const std::vector<ScriptedKey>& then) {
  std::vector<ScriptedKey> keys = first;
  keys.insert(keys.end(), then.begin(), then.end());
  return keys;
}

// Every screen of the menu, then the poisoned soup: the game-over screen
// types its message and Enter ends the game.
const Script TO_GAME_OVER = {
    "ScreensSoupAndGameOver",
    after(OPENING, {{2.5, SDL_KEYDOWN, SDLK_RIGHT},   // ACT
                    {2.7, SDL_KEYDOWN, SDLK_RETURN},  // its screen
                    {3.0, SDL_KEYDOWN, SDLK_x},       // closed
                    {3.2, SDL_KEYDOWN, SDLK_RIGHT},   // ITEM
                    {3.3, SDL_KEYDOWN, SDLK_RIGHT},   // MERCY
                    {3.5, SDL_KEYDOWN, SDLK_RETURN},  // its screen
                    {3.7, SDL_KEYDOWN, SDLK_RETURN},  // its reply types
                    {4.7, SDL_KEYDOWN, SDLK_LEFT},    // ITEM
                    {4.9, SDL_KEYDOWN, SDLK_RETURN},  // the grid
                    {5.1, SDL_KEYDOWN, SDLK_RIGHT},   // slot 2
                    {5.2, SDL_KEYDOWN, SDLK_RIGHT},   // page 2
                    {5.4, SDL_KEYDOWN, SDLK_LEFT},    // page 1, slot 2: the soup
                    {5.6, SDL_KEYDOWN, SDLK_RETURN},  // eaten
                    {8.5, SDL_KEYDOWN, SDLK_RETURN}}),
    9.0};

// FIGHT: the cursor stopped, the slice, a random flavour text, and the
// second enemy turn with the heart steered in the box.
const Script ATTACK = {
    "AttackThenSecondEnemyTurn",
    after(OPENING, {{2.5, SDL_KEYDOWN, SDLK_RETURN},  // the target label
                    {2.7, SDL_KEYDOWN, SDLK_RETURN},  // the bar runs
                    {3.3, SDL_KEYDOWN, SDLK_RETURN},  // stopped
                    {4.8, SDL_KEYDOWN, SDLK_DOWN},
                    {5.6, SDL_KEYUP, SDLK_DOWN},
                    {5.8, SDL_KEYDOWN, SDLK_LEFT}}),
    7.0};

// FIGHT left to run off the bar: the miss label.
const Script MISS = {"MissThenSecondEnemyTurn",
                     after(OPENING, {{2.5, SDL_KEYDOWN, SDLK_RETURN}, {2.7, SDL_KEYDOWN, SDLK_RETURN}}),
                     5.5};

// An item that heals and speeds the heart (the Chocolate, page 1 slot 4),
// then its description and the enemy's turn.
const Script ITEM = {
    "ChocolateThenSecondEnemyTurn",
    after(OPENING, {{2.5, SDL_KEYDOWN, SDLK_RIGHT},
                    {2.6, SDL_KEYDOWN, SDLK_RIGHT},
                    {2.8, SDL_KEYDOWN, SDLK_RETURN},  // the grid
                    {3.0, SDL_KEYDOWN, SDLK_DOWN},
                    {3.1, SDL_KEYDOWN, SDLK_RIGHT},   // slot 4
                    {3.3, SDL_KEYDOWN, SDLK_RETURN},  // eaten
                    {5.5, SDL_KEYDOWN, SDLK_RETURN},  // the enemy's turn
                    {5.8, SDL_KEYDOWN, SDLK_UP}}),
    7.0};

// The same seed for both battles: start-up seeds the generator from the
// clock, and the attack's flavour text is drawn from it.
const unsigned SEED = 1616;

// What one frame left behind.
struct FrameRecord {
  uint64_t pixels;  // a hash of the whole frame
  std::string state;
  std::string sounds;
};

// 64-bit FNV-1a over the pixels, a whole pixel at a time.
uint64_t hashOf(const std::vector<Uint32>& pixels) {
  uint64_t hash = 1469598103934665603ull;
  for (Uint32 pixel : pixels) {
    hash ^= pixel;
    hash *= 1099511628211ull;
  }
  return hash;
}

// Every battle variable, the frame clock's as the tests run it, doubles in
// hexadecimal so that the last bit counts.
std::string battleState() {
  std::ostringstream out;
  out << std::hexfloat;
  out << "frame " << frameCount << " fps " << measuredFps << " quit " << quitRequested
      << " phase " << phase << " turn " << turn << " menu " << menuChoice << " sub " << subState
      << " item " << itemPage << "/" << itemSlot << " enemyTurnStart " << enemyTurnStartFrame
      << " hp " << hp << " shown " << shownHp << " heart " << heartPos.x << "," << heartPos.y
      << " speed " << heartSpeed << " heartShown " << heartShown << " held";
  for (const auto& [key, held] : heldKeys) out << " " << key << "=" << held;
  out << " opposite";
  for (const auto& [key, opposite] : oppositeKey) out << " " << key << "=" << opposite;
  out << " enemy " << enemyShown << " bob " << enemyBob << " box " << battleBox.x << ","
      << battleBox.y << "," << battleBox.w << "," << battleBox.h << " cursor " << targetCursorX
      << " locked " << attackLocked << "@" << attackLockFrame << " miss " << missShown << "@"
      << missFrame << " text " << dialogueText << "@" << dialogueStartFrame << " inventory";
  for (const std::string& item : inventory) out << " " << item;
  out << " descriptions " << itemDescriptions.size();
  return out.str();
}

std::string soundsStarted() {
  std::string names;
  for (const std::string& name : playingSounds()) names += name + " ";
  return names;
}

// The battle from its first frame: the script's keys pushed on their
// frames, each frame's sounds caught by halting the channels before it.
std::vector<FrameRecord> playBattle(const Script& script, double fps) {
  std::srand(SEED);
  std::vector<FrameRecord> frames;
  int64_t last = static_cast<int64_t>(script.seconds * fps);
  for (int64_t frame = 0; frame < last; frame++) {
    for (const ScriptedKey& key : script.keys) {
      if (static_cast<int64_t>(key.second * fps) != frame) continue;
      if (key.type == SDL_KEYDOWN) pushKeyDown(key.key);
      if (key.type == SDL_KEYUP) pushKeyUp(key.key);
    }
    haltSounds();
    runFrames(1);
    frames.push_back({hashOf(readScreen()), battleState(), soundsStarted()});
  }
  return frames;
}

struct SecondBattleCase {
  Script script;
  double fps;
};

void PrintTo(const SecondBattleCase& c, std::ostream* out) {
  *out << c.script.name << " at " << c.fps << " fps";
}

class SecondBattle : public ::testing::TestWithParam<SecondBattleCase> {};

// Where each script leads, so that the battle compared is the one meant.
void expectScriptReachedItsEnd(const Script& script) {
  std::string name = script.name;
  if (name == TO_GAME_OVER.name) {
    EXPECT_EQ(phase, PHASE_GAME_OVER);
    EXPECT_TRUE(quitRequested);
    EXPECT_EQ(inventory.size(), 7u);
  } else {
    EXPECT_EQ(phase, PHASE_ENEMY);
    EXPECT_EQ(turn, 2);
  }
  if (name == MISS.name) {
    EXPECT_EQ(attackLockFrame, 0);
  } else if (name == ATTACK.name) {
    EXPECT_GT(attackLockFrame, 0);
  } else if (name == ITEM.name) {
    EXPECT_EQ(heartSpeed, 180.0 / targetFps + 1.5);
  }
}

TEST_P(SecondBattle, PlaysFrameForFrameLikeTheFirst) {
  const SecondBattleCase& c = GetParam();
  startGame(c.fps);
  std::vector<FrameRecord> first = playBattle(c.script, c.fps);
  expectScriptReachedItsEnd(c.script);

  // As the player's process would start another battle: shutdown, then
  // start-up, with nothing between them.
  shutdownGame();
  initGame();
  std::vector<FrameRecord> second = playBattle(c.script, c.fps);
  expectScriptReachedItsEnd(c.script);

  ASSERT_EQ(second.size(), first.size());
  for (size_t frame = 0; frame < first.size(); frame++) {
    ASSERT_EQ(second[frame].state, first[frame].state) << "frame " << frame;
    ASSERT_EQ(second[frame].sounds, first[frame].sounds) << "frame " << frame;
    ASSERT_EQ(second[frame].pixels, first[frame].pixels) << "frame " << frame;
  }
}

std::vector<SecondBattleCase> allCases() {
  std::vector<SecondBattleCase> cases;
  for (const Script& script : {TO_GAME_OVER, ATTACK, MISS, ITEM}) {
    for (double fps : TRIED_RATES) cases.push_back({script, fps});
  }
  return cases;
}

std::string secondBattleName(const testing::TestParamInfo<SecondBattleCase>& info) {
  std::string name = info.param.script.name + std::string("_") +
                     triedRateName({info.param.fps, info.index});
  return name;
}

INSTANTIATE_TEST_SUITE_P(Scripts, SecondBattle, ::testing::ValuesIn(allCases()), secondBattleName);

}  // namespace
