// The red heart: a cursor in the player's turn, steered in the enemy's turn.
#include "game.h"

const SDL_FPoint HIDDEN{-100.0f, -100.0f};           // off-screen
const SDL_FPoint LABEL_SPOT{155.0f, 330.0f};         // before a one-line command label
const SDL_FPoint ENEMY_TURN_START{394.0f, 366.0f};   // inside the enemy-turn box
const SDL_FPoint ITEM_SLOT_SPOTS[ITEMS_PER_PAGE] = {  // 30 px left of each item label
    {165.0f, 345.0f}, {400.0f, 345.0f}, {165.0f, 375.0f}, {400.0f, 375.0f}};

void fillOppositeKeys() {
  oppositeKey[SDLK_UP] = SDLK_DOWN;
  oppositeKey[SDLK_DOWN] = SDLK_UP;
  oppositeKey[SDLK_RIGHT] = SDLK_LEFT;
  oppositeKey[SDLK_LEFT] = SDLK_RIGHT;
}

// Where the heart sits on a button, from the button's corner.
constexpr int ON_BUTTON_DX = 10, ON_BUTTON_DY = 12;

// On the chosen button, on the open screen's entry, or out of sight while an
// attack or an item's description runs.
void placeHeartOnMenu() {
  int x = BUTTONS_X + BUTTON_SPACING * (menuChoice - 1) + ON_BUTTON_DX;
  heartPos = {static_cast<float>(x), static_cast<float>(BUTTONS_Y + ON_BUTTON_DY)};
  bool item = menuChoice == CHOICE_ITEM;
  if (subState == SUB_SCREEN) heartPos = item ? ITEM_SLOT_SPOTS[itemSlot - 1] : LABEL_SPOT;
  if (subState == SUB_ACTION && (item || menuChoice == CHOICE_FIGHT)) heartPos = HIDDEN;
}

// Each of the first three enemy turns begins with the heart in the box.
void resetHeartForEnemyTurn() {
  bool earlyTurn = turn >= 1 && turn <= 3;
  if (enemyShown == 1 && earlyTurn && frameCount - enemyTurnStartFrame == 0) {
    heartPos = ENEMY_TURN_START;
  }
}

// The newest of two opposite arrows wins: pressing one releases the other.
void updateHeldKeys() {
  if (event.type == SDL_KEYDOWN) {
    heldKeys[event.key.keysym.sym] = true;
    heldKeys[oppositeKey[event.key.keysym.sym]] = false;
  } else if (event.type == SDL_KEYUP) {
    heldKeys[event.key.keysym.sym] = false;
  }
}

// Move by the held arrows, then keep the heart inside the box placed on the
// previous frame; the lower bound first, so a box smaller than the heart
// leaves it at the upper bound.
void stepHeart() {
  if (heldKeys[SDLK_UP]) heartPos.y = static_cast<float>(static_cast<double>(heartPos.y) - heartSpeed);
  if (heldKeys[SDLK_DOWN]) heartPos.y = static_cast<float>(static_cast<double>(heartPos.y) + heartSpeed);
  if (heldKeys[SDLK_LEFT]) heartPos.x = static_cast<float>(static_cast<double>(heartPos.x) - heartSpeed);
  if (heldKeys[SDLK_RIGHT]) heartPos.x = static_cast<float>(static_cast<double>(heartPos.x) + heartSpeed);
  SDL_QueryTexture(textures["RedHeart"], nullptr, nullptr, &queryW, &queryH);
  float right = static_cast<float>(battleBox.x + battleBox.w - queryW);
  float bottom = static_cast<float>(battleBox.y + battleBox.h - queryH);
  if (heartPos.x < static_cast<float>(battleBox.x)) heartPos.x = static_cast<float>(battleBox.x);
  if (heartPos.x > right) heartPos.x = right;
  if (heartPos.y < static_cast<float>(battleBox.y)) heartPos.y = static_cast<float>(battleBox.y);
  if (heartPos.y > bottom) heartPos.y = bottom;
}
