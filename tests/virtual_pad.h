// A game controller for the tests: SDL's virtual joystick of the game
// controller type, whose buttons and axes the test sets; SDL reports them to
// the game as a real controller's events on the next pump of the queue.
#pragma once

#include "game.h"

struct VirtualPad {
  SDL_Joystick* joystick;  // the test's own handle, for setting its inputs
  SDL_JoystickID id;       // its instance id, as the controller events name it
};

// SDL sends controller events only to a focused window unless this hint is
// set, and the dummy video driver's window never has focus. Set before the
// joystick subsystem starts (startGame) or at any time after.
void allowBackgroundPadEvents(bool allowed = true);
// Plugs a controller in (the joystick subsystem started: the game started,
// or startJoysticksEarly); the game opens it on its next frame.
VirtualPad plugInPad();
// Unplugs it: SDL releases its buttons and centres its axes, then reports it gone.
void unplugPad(VirtualPad& pad);
void setPadButton(const VirtualPad& pad, SDL_GameControllerButton button, bool down);
void setPadAxis(const VirtualPad& pad, SDL_GameControllerAxis axis, Sint16 value);
// Starts SDL's joystick subsystem before the game does, so that a pad can be
// plugged in before start-up: the game finds it present at start.
void startJoysticksEarly();
