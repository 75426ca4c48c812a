// The battle state: one set of variables for the battle being played, given
// their starting values by resetBattle when a battle starts.
#include "game.h"

int queryW, queryH;
SDL_Event event;

// Turn and menu.
int phase;
int turn;
int menuChoice;
int subState;
int itemPage;
int itemSlot;
int64_t enemyTurnStartFrame;

// Player and heart.
double hp;
double shownHp;
SDL_FPoint heartPos;
double heartSpeed;
int heartShown;
std::unordered_map<int, bool> heldKeys;
std::map<int, int> oppositeKey;

// Enemy and box.
int enemyShown;
double enemyBob;
SDL_Rect battleBox;

// Attack.
double targetCursorX;
bool attackLocked;
int64_t attackLockFrame;
bool missShown;
int64_t missFrame;

// Dialogue and items.
const std::vector<std::string> flavourTexts = {
    "一把崭新的 Gewehr 43 爬上了你的脊背, 你觉得有点痒......",
    "不知为什么, 你觉得你一定能赢!",
    "你感受到了 你的决心 的跳动",
    "这场战斗很长, 不是么? 你发自内心地问自己",
    "这场战斗逐渐开始失去希望......",
};
std::string dialogueText;
int64_t dialogueStartFrame;
std::vector<std::string> inventory;
std::map<std::string, std::string> itemDescriptions;

constexpr double HEART_PIXELS_PER_SECOND = 180.0;  // at any rate

void resetBattle() {
  // The battle's time counts from frame 0; the clock itself starts with the
  // paced loop (startFrameClock). The rate is the command line's.
  perfFrequency = 0;
  lastCounter = 0;
  frameMs = 0.0;
  measuredFps = 0.0;
  frameCount = 0;
  quitRequested = false;

  queryW = 0;
  queryH = 0;
  event = SDL_Event{};

  phase = PHASE_ENEMY;
  turn = 1;
  menuChoice = CHOICE_FIGHT;
  subState = SUB_CHOOSING;
  itemPage = 1;
  itemSlot = 1;
  enemyTurnStartFrame = 0;  // the first enemy turn begins on frame 0

  hp = MAX_HP;
  shownHp = MAX_HP;
  heartPos = {-100.0f, -100.0f};  // out of sight until the first frame places it
  heartSpeed = HEART_PIXELS_PER_SECOND / targetFps;
  heartShown = 1;
  heldKeys.clear();
  oppositeKey.clear();
  fillOppositeKeys();

  enemyShown = 1;
  enemyBob = 0.0;
  battleBox = {0, 0, 0, 0};

  targetCursorX = 0.0;
  attackLocked = false;
  attackLockFrame = 0;
  missShown = false;
  missFrame = 0;

  dialogueText = flavourTexts[0];
  dialogueStartFrame = 0;
  inventory.clear();
  for (const Item& item : ITEMS) inventory.push_back(item.key);
  itemDescriptions.clear();
  fillItemDescriptions();
}

const char* const MERCY_REPLY = "但是好像并没有什么用......";
const char* const GAME_OVER_TEXT =
    "你的决心破碎了... 你可以的,再接再厉! By Harrow17 按[Enter]以退出...... Version ";
const char* const VERSION_LABEL = KESTRUNE_VERSION_LABEL;  // from CMakeLists.txt
