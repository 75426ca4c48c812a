// A battle played across frame 2^31, where a 32-bit counter would wrap: the
// first turn's timer, the bob, the KR drain, the typewriter, the attack's
// blink and slice (or its miss), the heart's reset and the FPS line's cadence
// do on each frame exactly what the same battle does from frame 0. Built
// with the sanitizers, any overflow in the counting also fails the run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "harness.h"

namespace {

constexpr int64_t TWO_TO_THE_31 = int64_t{1} << 31;
// Eight frames before 2^31 and a multiple of 120, so every cadence (the bob's
// 60 frames, the drain's 40 and 60, the FPS line's 20, the blink's 10) stands
// where it stands at frame 0; the opening turn runs across the wrap.
constexpr int64_t LATE_START = TWO_TO_THE_31 - 8;
static_assert(LATE_START % 120 == 0);

const SDL_Color CURSOR_0_PROBE{0, 200, 0, 255};
const SDL_Color CURSOR_1_PROBE{0, 0, 200, 255};
const SDL_Color FPS_PROBE{200, 0, 200, 255};

// What one frame did, with the frames counted from the battle's start.
struct Observation {
  int64_t e;
  int phase, turn, subState;
  double bob, shownHp;
  float heartX, heartY;
  uint64_t text;  // a digest of the typewriter's texture, while it is drawn
  int cursor;     // 0 none, 1 or 2 the form drawn
  bool missShown, attackLocked, fpsRebuilt;
  std::vector<std::string> sounds;
  bool operator==(const Observation&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Observation& o) {
  out << "e " << o.e << " phase " << o.phase << " turn " << o.turn << " sub " << o.subState
      << " bob " << o.bob << " shown " << o.shownHp << " heart " << o.heartX << "," << o.heartY
      << " text " << o.text << " cursor " << o.cursor << " miss " << o.missShown << " locked "
      << o.attackLocked << " fps " << o.fpsRebuilt << " sounds";
  for (const std::string& s : o.sounds) out << " " << s;
  return out;
}

uint64_t digest(SDL_Texture* texture) {
  int w = 0, h = 0;
  std::vector<Uint32> pixels = readTexture(texture, w, h);
  uint64_t hash = 1469598103934665603ull ^ static_cast<uint64_t>(w * 100000 + h);
  for (Uint32 p : pixels) hash = (hash ^ p) * 1099511628211ull;
  return hash;
}

void putSolid(const std::string& key, SDL_Color colour) {
  SDL_Point size = textureSize(textures[key]);
  SDL_DestroyTexture(textures[key]);
  textures[key] = makeSolidTexture(std::max(size.x, 4), std::max(size.y, 4), colour);
}

// The battle's state as a run begins, with the counter and every frame stamp
// at the first frame, and the same random sequence for each run.
void beginBattleAt(int64_t first) {
  frameCount = first;
  enemyTurnStartFrame = first;
  dialogueStartFrame = first;
  attackLockFrame = first;
  missFrame = first;
  phase = PHASE_ENEMY;
  turn = 1;
  menuChoice = CHOICE_FIGHT;
  subState = SUB_CHOOSING;
  hp = 80.0;  // 12 below the shown 92: KR drains fast to 10, then slowly
  shownHp = MAX_HP;
  heartPos = {-100.0f, -100.0f};
  heldKeys.clear();
  enemyBob = 0.0;
  battleBox = {0, 0, 0, 0};
  targetCursorX = 0.0;
  attackLocked = false;
  missShown = false;
  dialogueText = flavourTexts[0];
  SDL_DestroyTexture(textures["TempMenuText"]);
  textures["TempMenuText"] = nullptr;
  std::srand(1);
}

class Battle {
 public:
  explicit Battle(int64_t first) : first_(first) { beginBattleAt(first); }

  void step() {
    putSolid("FPS", FPS_PROBE);
    haltSounds();
    Observation o{};
    o.e = frameCount - first_;
    runFrames(1);
    o.phase = phase;
    o.turn = turn;
    o.subState = subState;
    o.bob = enemyBob;
    o.shownHp = shownHp;
    o.heartX = heartPos.x;
    o.heartY = heartPos.y;
    if (phase == PHASE_PLAYER && subState == SUB_CHOOSING) o.text = digest(textures["TempMenuText"]);
    if (phase == PHASE_PLAYER && subState == SUB_ACTION) {
      Uint32 at = rgb(pixelAt(truncToInt(targetCursorX) + 1, 317));
      o.cursor = at == rgb(argb(CURSOR_0_PROBE)) ? 1 : at == rgb(argb(CURSOR_1_PROBE)) ? 2 : 0;
    }
    o.missShown = missShown;
    o.attackLocked = attackLocked;
    o.fpsRebuilt = rgb(pixelAt(1, 1)) != rgb(argb(FPS_PROBE));
    o.sounds = playingSounds();
    std::sort(o.sounds.begin(), o.sounds.end());
    seen.push_back(o);
  }
  void steps(int count) {
    for (int i = 0; i < count; i++) step();
  }
  // A key pushed, and frames run until a frame has taken it.
  void press(SDL_Keycode key) {
    pushKeyDown(key);
    for (int i = 0; i < 12 && queuedEvents() > 0; i++) step();
  }

  std::vector<Observation> seen;

 private:
  int64_t first_;
};

// The opening turn, the opening text typed out, FIGHT, then the cursor
// stopped or left to run off the bar, and the enemy's turn after it.
std::vector<Observation> playBattle(int64_t first, bool stopTheCursor) {
  Battle battle(first);
  battle.steps(210);
  battle.press(SDLK_RETURN);  // FIGHT: the target label
  battle.steps(2);
  battle.press(SDLK_RETURN);  // the bar starts
  if (stopTheCursor) {
    battle.steps(10);
    battle.press(SDLK_RETURN);
    battle.steps(80);
  } else {
    battle.steps(150);
  }
  return battle.seen;
}

}  // namespace

class AcrossTwoToThe31 : public testing::TestWithParam<bool> {};

TEST_P(AcrossTwoToThe31, EveryFrameIsAsFromFrameZero) {
  startGame(60);
  holdSoundsOnChannels();
  takeStartupEvents();
  putSolid("spr_targetchoice_0", CURSOR_0_PROBE);
  putSolid("spr_targetchoice_1", CURSOR_1_PROBE);
  bool stop = GetParam();
  std::vector<Observation> fromZero = playBattle(0, stop);
  std::vector<Observation> late = playBattle(LATE_START, stop);
  EXPECT_GT(frameCount, TWO_TO_THE_31 + 280);

  // The battle did what it is meant to, so that the comparison means something.
  auto firstWhere = [&](auto test) {
    for (const Observation& o : fromZero) {
      if (test(o)) return o.e;
    }
    return int64_t{-1};
  };
  EXPECT_EQ(firstWhere([](const Observation& o) { return o.phase == PHASE_PLAYER; }), 121);
  EXPECT_GE(firstWhere([](const Observation& o) { return o.turn == 2; }), 0) << "the attack ended";
  EXPECT_GE(firstWhere([](const Observation& o) { return o.cursor == 2; }), stop ? 0 : -1);
  EXPECT_GE(firstWhere([](const Observation& o) { return o.missShown; }), stop ? -1 : 0);
  EXPECT_GE(firstWhere([](const Observation& o) { return o.shownHp <= 86.0; }), 0) << "KR drained";
  if (stop) {
    EXPECT_GE(firstWhere([](const Observation& o) {
                return std::find(o.sounds.begin(), o.sounds.end(), "slice") != o.sounds.end();
              }),
              0);
  }

  ASSERT_EQ(late.size(), fromZero.size());
  for (size_t i = 0; i < late.size(); i++) {
    ASSERT_EQ(late[i], fromZero[i]) << "frame " << LATE_START + late[i].e;
  }
}

INSTANTIATE_TEST_SUITE_P(Attacks, AcrossTwoToThe31, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "CursorStopped" : "CursorRunsOff");
                         });
