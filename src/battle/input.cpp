// The rules of input: the frame's one event drives the turn state machine.
#include "game.h"

constexpr int KEY_ENTER = SDLK_RETURN;  // 13; the keypad's Enter does nothing
constexpr double FIRST_TURN_SECONDS = 2.0;

static bool isCancel(int key) { return key == SDLK_x || key == SDLK_ESCAPE; }

// The text in the box starts revealing again from its first byte.
static void restartText() { dialogueStartFrame = frameCount; }

// Use the item under the cursor: its description shows, its effect applies,
// it leaves the inventory, and the cursor goes back to the first slot.
static void useItemUnderCursor() {
  playSound("menuconfirm");
  int index = itemIndex(itemPage, itemSlot);
  dialogueText = itemDescriptions[inventory[index]];
  useItem(inventory[index]);
  subState = SUB_ACTION;
  dialogueStartFrame = frameCount;
  inventory.erase(inventory.begin() + index);
  itemPage = 1;
  itemSlot = 1;
}

// Choosing a command: Left and Right go round the four buttons, Enter opens
// the chosen one (ITEM only while something is left to use).
static void handleCommandKey(int key) {
  if (key == SDLK_RIGHT || key == SDLK_LEFT) {
    menuChoice = key == SDLK_RIGHT ? menuChoice % 4 + 1 : (menuChoice + 2) % 4 + 1;
    playSound("menumove");
  } else if (key == KEY_ENTER && !(menuChoice == CHOICE_ITEM && inventory.empty())) {
    subState = SUB_SCREEN;
    playSound("menuconfirm");
  }
}

// A command's screen is open. Every screen closes on X or Escape.
static void handleScreenKey(int key) {
  if (isCancel(key)) {
    subState = SUB_CHOOSING;
    restartText();
    playSound("menuconfirm");
    return;
  }
  bool arrow = key == SDLK_LEFT || key == SDLK_RIGHT || key == SDLK_UP || key == SDLK_DOWN;
  if (menuChoice == CHOICE_ITEM && arrow) moveItemCursor(key);
  if (key != KEY_ENTER) return;
  switch (menuChoice) {
    case CHOICE_FIGHT:
      subState = SUB_ACTION;
      targetCursorX = CURSOR_START_X;
      playSound("menuconfirm");
      break;
    case CHOICE_ACT:  // the enemy's name, and nothing more to do with it
      playSound("menuconfirm");
      break;
    case CHOICE_ITEM:
      useItemUnderCursor();
      break;
    case CHOICE_MERCY:
      dialogueText = MERCY_REPLY;
      subState = SUB_CHOOSING;
      restartText();
      playSound("menuconfirm");
      break;
  }
}

// A command's action runs: Enter stops the attack cursor once, or leaves an
// item's description and hands the turn to the enemy.
static void handleActionKey(int key) {
  if (key != KEY_ENTER) return;
  if (menuChoice == CHOICE_FIGHT && !attackLocked) {
    attackLocked = true;
    attackLockFrame = frameCount;
  } else if (menuChoice == CHOICE_ITEM) {
    phase = PHASE_ENEMY;
    turn += 1;
    subState = SUB_CHOOSING;
    enemyTurnStartFrame = frameCount;  // the heart starts the new turn in the box
  }
}

static void handleMenuKey(int key) {
  if (subState == SUB_CHOOSING) {
    handleCommandKey(key);
  } else if (subState == SUB_SCREEN) {
    handleScreenKey(key);
  } else {
    handleActionKey(key);
  }
}

// The frame's event through the rules: a quit, the key that ends the game
// over, the arrows held in the enemy's turn, the menu's keys in the player's.
void handleEvent() {
  if (event.type == SDL_QUIT) quitRequested = true;
  bool keyDown = event.type == SDL_KEYDOWN;
  if (phase == PHASE_GAME_OVER) {
    if (keyDown && event.key.keysym.sym == KEY_ENTER) quitRequested = true;
  } else if (phase == PHASE_ENEMY) {
    updateHeldKeys();
  } else if (phase == PHASE_PLAYER && keyDown) {
    handleMenuKey(event.key.keysym.sym);
  }
}

// Every frame of the enemy's turn, with an event or without: the heart's
// step, and the end of the first turn after its two seconds.
void advanceEnemyTurn() {
  if (phase != PHASE_ENEMY) return;
  stepHeart();
  double elapsed = static_cast<double>(frameCount - enemyTurnStartFrame);
  if (turn == 1 && elapsed > targetFps * FIRST_TURN_SECONDS) {
    phase = PHASE_PLAYER;
    dialogueStartFrame = frameCount;
  }
}
