/*
 * Drives SDL's virtual joystick for the tests: a pad is attached and opened, its inputs are set
 * through that open handle, and SDL failures are reported as gtest failures.
 */
#include "virtual_pad.h"

#include <gtest/gtest.h>

void allowBackgroundPadEvents(bool allowed) {
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, allowed ? "1" : "0");
}

VirtualPad plugInPad() {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Kestrune test pad";
  int index = SDL_JoystickAttachVirtualEx(&desc);
  // EXPECT, since gtest's ASSERT cannot return from a function with a result: after a failed
  // attach the open is still tried with the negative index.
  EXPECT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* joystick = SDL_JoystickOpen(index);
  EXPECT_NE(joystick, nullptr) << SDL_GetError();
  return {joystick, SDL_JoystickInstanceID(joystick)};
}

void unplugPad(VirtualPad& pad) {
  // Device indices shift as joysticks come and go, so the index to detach is looked up by the
  // lasting instance id.
  for (int index = 0; index < SDL_NumJoysticks(); index++) {
    if (SDL_JoystickGetDeviceInstanceID(index) != pad.id) continue;
    EXPECT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
    break;
  }
  SDL_JoystickClose(pad.joystick);
  pad.joystick = nullptr;
}

void setPadButton(const VirtualPad& pad, SDL_GameControllerButton button, bool down) {
  EXPECT_EQ(SDL_JoystickSetVirtualButton(pad.joystick, button, down ? 1 : 0), 0) << SDL_GetError();
}

void setPadAxis(const VirtualPad& pad, SDL_GameControllerAxis axis, Sint16 value) {
  EXPECT_EQ(SDL_JoystickSetVirtualAxis(pad.joystick, axis, value), 0) << SDL_GetError();
}

void startJoysticksEarly() {
  // A failure here leaves only this function; the calling test runs on.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
}
