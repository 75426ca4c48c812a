// Input: one event per frame, and the turn state machine it drives.
#include "game.h"

// The event types the game never acts on, as ranges of SDL's numbering. Set
// to be ignored, SDL's drivers leave them out of the queue, so that none of
// them uses up a frame: a mouse moved over the window would otherwise hold up
// the next key by a frame per move, and text input would add a frame to every
// letter key.
struct EventTypeRange {
  Uint32 first, last;
};
constexpr EventTypeRange IGNORED_EVENT_TYPES[] = {
    {SDL_APP_TERMINATING, SDL_LOCALECHANGED},        // mobile life cycle, locale
    {SDL_DISPLAYEVENT, SDL_DISPLAYEVENT},
    {SDL_SYSWMEVENT, SDL_SYSWMEVENT},
    {SDL_TEXTEDITING, SDL_TEXTEDITING_EXT},          // text input and editing, key maps
    {SDL_MOUSEMOTION, SDL_MOUSEWHEEL},               // motion, buttons, wheel
    // SDL makes the controller events from the raw joystick events (axes,
    // hats, buttons, devices), which have to enter the queue for that;
    // takeFrameEvent passes them over.
    {SDL_JOYBALLMOTION, SDL_JOYBALLMOTION},
    {SDL_JOYBATTERYUPDATED, SDL_JOYBATTERYUPDATED},
    {SDL_CONTROLLERDEVICEREMAPPED, SDL_CONTROLLERSENSORUPDATE},  // remaps, touchpads, sensors
    {SDL_FINGERDOWN, SDL_FINGERMOTION},
    {SDL_DOLLARGESTURE, SDL_MULTIGESTURE},
    {SDL_CLIPBOARDUPDATE, SDL_CLIPBOARDUPDATE},
    {SDL_DROPFILE, SDL_DROPCOMPLETE},                // files and text dropped on the window
    {SDL_AUDIODEVICEADDED, SDL_AUDIODEVICEREMOVED},
    {SDL_SENSORUPDATE, SDL_SENSORUPDATE},
    {SDL_RENDER_TARGETS_RESET, SDL_RENDER_DEVICE_RESET},
    {SDL_POLLSENTINEL, SDL_POLLSENTINEL},            // SDL_PollEvent's end-of-poll marker
};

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

// What is left for the queue: quit, keys down and up, and the window's own
// events, which SDL's renderer follows as they are queued. Ignoring a type
// also drops those already queued: the audio devices SDL found on starting.
// Text input, which SDL turns on when video starts, is turned off; it stays
// off when the window is made later.
void ignoreUnusedEventTypes() {
  for (const EventTypeRange& range : IGNORED_EVENT_TYPES) {
    for (Uint32 type = range.first; type <= range.last; type++) SDL_EventState(type, SDL_IGNORE);
  }
  SDL_StopTextInput();
}

// The frame's one event, into `event`: a waiting quit before everything else,
// so that the close button and SIGTERM end the game on the next frame
// whatever is queued; otherwise the oldest event. The queue is read after one
// pump of the system's events and of the pads, so SDL's end-of-poll marker never comes
// between two events. SDL_PushEvent queues even an ignored type; such an
// event is passed over and does not use up the frame. A controller's event is
// taken as the key event it stands for; one that stands for none, and every
// raw joystick event, is passed over the same way. So are the window's own
// events (noted: the next frame is drawn whole) and the window's keys, F10
// and F11 (acted on): neither is the battle's, and a key behind them is
// taken on the frame it would have been without them.
static bool takeFrameEvent() {
  SDL_PumpEvents();
  updatePads();
  if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) == 1) return true;
  SDL_Event next;
  while (SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
    if (SDL_EventState(next.type, SDL_QUERY) == SDL_IGNORE) continue;
    if (isJoystickEvent(next.type) && !padEventAsKey(next)) continue;
    if (next.type == SDL_WINDOWEVENT) {
      noteWindowEvent(next);
      continue;
    }
    if (takeScreenKey(next)) continue;
    event = next;
    return true;
  }
  return false;
}

void handleEvent() {
  if (takeFrameEvent()) {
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
  if (phase != PHASE_ENEMY) return;
  stepHeart();
  double elapsed = static_cast<double>(frameCount - enemyTurnStartFrame);
  if (turn == 1 && elapsed > targetFps * FIRST_TURN_SECONDS) {
    phase = PHASE_PLAYER;
    dialogueStartFrame = frameCount;
  }
}
