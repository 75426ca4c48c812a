// The battle state: one set of variables for the one battle of a run.
#include "game.h"

int queryW = 0, queryH = 0;
SDL_Event event{};

// Turn and menu.
int phase = PHASE_ENEMY;
int turn = 1;
int menuChoice = CHOICE_FIGHT;
int subState = SUB_CHOOSING;
int itemPage = 1;
int itemSlot = 1;
int64_t enemyTurnStartFrame = 0;  // the first enemy turn begins on frame 0

// Player and heart.
double hp = MAX_HP;
double shownHp = MAX_HP;
SDL_FPoint heartPos{-100.0f, -100.0f};  // out of sight until the first frame places it
double heartSpeed = 0.0;                 // start-up derives it from the frame rate
int heartShown = 1;
std::map<int, bool> heldKeys;
std::map<int, int> oppositeKey;

// Enemy and box.
int enemyShown = 1;
double enemyBob = 0.0;
SDL_Rect battleBox{0, 0, 0, 0};

// Attack.
double targetCursorX = 0.0;
bool attackLocked = false;
int64_t attackLockFrame = 0;
bool missShown = false;
int64_t missFrame = 0;

// Dialogue and items.
std::vector<std::string> flavourTexts = {
    "一把崭新的 Gewehr 43 爬上了你的脊背, 你觉得有点痒......",
    "不知为什么, 你觉得你一定能赢!",
    "你感受到了 你的决心 的跳动",
    "这场战斗很长, 不是么? 你发自内心地问自己",
    "这场战斗逐渐开始失去希望......",
};
std::string dialogueText = flavourTexts[0];
int64_t dialogueStartFrame = 0;
std::vector<std::string> inventory = {
    "*Red Bayberry", "*Chicken Soup", "*California Prune", "*Chocolate",
    "*Bird Jam",     "*Apple",        "*Sausage",          "*Milk",
};
std::map<std::string, std::string> itemDescriptions;

const char* const MERCY_REPLY = "但是好像并没有什么用......";
const char* const GAME_OVER_TEXT =
    "你的决心破碎了... 你可以的,再接再厉! By Harrow17 按[Enter]以退出...... Version ";
const char* const VERSION_LABEL = KESTRUNE_VERSION_LABEL;  // from CMakeLists.txt
