// Game controllers: each controller event stands for the key a keyboard
// player would press, and the frame takes it as that key event.
#include "game.h"

std::map<SDL_JoystickID, Pad> pads;

// --- Kept in this file alone: only updatePads reads and writes it ----------
static Uint64 lastPadUpdate = 0;  // SDL_GetTicks64 of the game's last update of the pads

// The left stick presses an arrow when pushed past PRESS one way and lets it
// go when it comes back below RELEASE, out of 32767: the gap keeps a stick
// resting near the threshold from pressing and releasing on every tremble.
constexpr int STICK_PRESS = 16000;
constexpr int STICK_RELEASE = 8000;
constexpr Uint64 PAD_LOOK_MS = 100;  // between the pads' updates while no pad is open

// The arrows in the order of the d-pad's buttons, Up, Down, Left, Right.
constexpr SDL_Keycode ARROW_KEYS[4] = {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT};
// Each stick axis's arrows, for its negative and its positive direction.
constexpr int STICK_ARROWS[2][2] = {{2, 3}, {0, 1}};  // x: Left, Right; y: Up, Down

struct PadButtonKey {
  SDL_GameControllerButton button;
  SDL_Keycode key;
};
constexpr PadButtonKey PAD_BUTTON_KEYS[] = {
    {SDL_CONTROLLER_BUTTON_A, SDLK_RETURN},
    {SDL_CONTROLLER_BUTTON_START, SDLK_RETURN},
    {SDL_CONTROLLER_BUTTON_B, SDLK_x},
    {SDL_CONTROLLER_BUTTON_BACK, SDLK_ESCAPE},
};

// The event becomes the key event for the key, as the keyboard would make it
// for the game's window; its time stamp stays.
static void becomeKeyEvent(SDL_Event& e, Uint32 type, SDL_Keycode key) {
  Uint32 timestamp = e.common.timestamp;
  e = SDL_Event{};
  e.key.type = type;
  e.key.timestamp = timestamp;
  e.key.windowID = SDL_GetWindowID(window);
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
}

// Whether the pad holds the arrow (index into ARROW_KEYS) on its d-pad or
// its stick.
static bool padHoldsArrow(const Pad& pad, int arrow) {
  if (pad.dpad[arrow]) return true;
  for (int axis = 0; axis < 2; axis++) {
    if (pad.stick[axis] != 0 && STICK_ARROWS[axis][pad.stick[axis] > 0] == arrow) return true;
  }
  return false;
}

// What a change of the pad's arrows stands for: a key-down of an arrow it
// took up, else a key-up of one it let go (a stick swung from one side to the
// other in one motion gives only the new arrow's key-down, which lets go of
// its opposite in the heart's rule); false when no arrow changed.
static bool becomeArrowChange(SDL_Event& e, const bool before[4], const Pad& pad) {
  for (int arrow = 0; arrow < 4; arrow++) {
    if (!before[arrow] && padHoldsArrow(pad, arrow)) {
      becomeKeyEvent(e, SDL_KEYDOWN, ARROW_KEYS[arrow]);
      return true;
    }
  }
  for (int arrow = 0; arrow < 4; arrow++) {
    if (before[arrow] && !padHoldsArrow(pad, arrow)) {
      becomeKeyEvent(e, SDL_KEYUP, ARROW_KEYS[arrow]);
      return true;
    }
  }
  return false;
}

// The direction a stick axis holds (-1, 0, 1) after a motion to `value`,
// from the one it held.
static int stickDirection(int held, int value) {
  if (value > STICK_PRESS) return 1;
  if (value < -STICK_PRESS) return -1;
  if (held > 0 && value < STICK_RELEASE) return 0;
  if (held < 0 && value > -STICK_RELEASE) return 0;
  return held;
}

// A controller plugged in (or present at start): opened once, by its device
// index, and known from then on by its instance id.
static void openPad(int deviceIndex) {
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (id < 0 || pads.count(id) != 0) return;
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (controller == nullptr) return;
  pads[id] = Pad{controller, {false, false, false, false}, {0, 0}};
}

// SDL lets go of every button and centres every axis of a controller
// unplugged before it reports the removal, so its arrows are already
// released when the removal is taken. Should one still be held, its key-up
// is queued, so that the heart stops all the same.
static void closePad(SDL_JoystickID id) {
  auto found = pads.find(id);
  if (found == pads.end()) return;
  for (int arrow = 0; arrow < 4; arrow++) {
    if (!padHoldsArrow(found->second, arrow)) continue;
    SDL_Event up{};
    becomeKeyEvent(up, SDL_KEYUP, ARROW_KEYS[arrow]);
    SDL_PushEvent(&up);
  }
  SDL_GameControllerClose(found->second.controller);
  pads.erase(found);
}

static bool padButtonAsKey(SDL_Event& e, Pad& pad) {
  bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
  int button = e.cbutton.button;
  if (button >= SDL_CONTROLLER_BUTTON_DPAD_UP && button <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT) {
    bool before[4];
    for (int arrow = 0; arrow < 4; arrow++) before[arrow] = padHoldsArrow(pad, arrow);
    pad.dpad[button - SDL_CONTROLLER_BUTTON_DPAD_UP] = down;
    return becomeArrowChange(e, before, pad);
  }
  for (const PadButtonKey& mapped : PAD_BUTTON_KEYS) {
    if (mapped.button != button) continue;
    becomeKeyEvent(e, down ? SDL_KEYDOWN : SDL_KEYUP, mapped.key);
    return true;
  }
  return false;
}

static bool padAxisAsKey(SDL_Event& e, Pad& pad) {
  int axis = e.caxis.axis;
  if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) return false;
  int index = axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : 1;
  bool before[4];
  for (int arrow = 0; arrow < 4; arrow++) before[arrow] = padHoldsArrow(pad, arrow);
  pad.stick[index] = stickDirection(pad.stick[index], e.caxis.value);
  return becomeArrowChange(e, before, pad);
}

// The arrow (index into ARROW_KEYS) a key event is for, or -1.
static int arrowOf(const SDL_Event& e) {
  if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return -1;
  for (int arrow = 0; arrow < 4; arrow++) {
    if (e.key.keysym.sym == ARROW_KEYS[arrow]) return arrow;
  }
  return -1;
}

// The keyboard's state is SDL's, as of the frame's pump: a key let go and
// pressed again before the frame takes the release keeps the arrow.
bool releasesArrowStillHeld(const SDL_Event& e) {
  int arrow = arrowOf(e);
  if (arrow < 0 || e.type != SDL_KEYUP) return false;
  if (SDL_GetKeyboardState(nullptr)[SDL_GetScancodeFromKey(ARROW_KEYS[arrow])] != 0) return true;
  for (const auto& [id, pad] : pads) {
    if (padHoldsArrow(pad, arrow)) return true;
  }
  return false;
}

bool deviceHoldsArrow() {
  const Uint8* keyboard = SDL_GetKeyboardState(nullptr);
  for (int arrow = 0; arrow < 4; arrow++) {
    if (keyboard[SDL_GetScancodeFromKey(ARROW_KEYS[arrow])] != 0) return true;
    for (const auto& [id, pad] : pads) {
      if (padHoldsArrow(pad, arrow)) return true;
    }
  }
  return false;
}

bool isJoystickEvent(Uint32 type) {
  return (type >= SDL_JOYAXISMOTION && type <= SDL_JOYBATTERYUPDATED) ||
         (type >= SDL_CONTROLLERAXISMOTION && type <= SDL_CONTROLLERSENSORUPDATE);
}

bool padEventAsKey(SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      openPad(e.cdevice.which);
      return false;
    case SDL_CONTROLLERDEVICEREMOVED:
      closePad(e.cdevice.which);
      return false;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      auto found = pads.find(e.cbutton.which);
      return found != pads.end() && padButtonAsKey(e, found->second);
    }
    case SDL_CONTROLLERAXISMOTION: {
      auto found = pads.find(e.caxis.which);
      return found != pads.end() && padAxisAsKey(e, found->second);
    }
    default:  // the raw joystick events SDL makes the controller events from, and the rest
      return false;
  }
}

// The pads are updated by the game (SDL's event pump does not, see
// startup.cpp): on every frame while one is open, so that each of its
// inputs comes as soon as before, and while none is only often enough to
// find one being plugged in. SDL's update also runs every joystick driver's
// device check, about a sixteenth of a still frame's time.
void updatePads() {
  Uint64 now = SDL_GetTicks64();
  if (pads.empty() && now - lastPadUpdate < PAD_LOOK_MS) return;
  lastPadUpdate = now;
  SDL_JoystickUpdate();
}

void closeAllPads() {
  for (auto& [id, pad] : pads) SDL_GameControllerClose(pad.controller);
  pads.clear();
}
