// A key pressed or let go on the game's window, as SDL's keyboard reports
// it, put into SDL's queue: the tests, the benchmark's frame work and the
// browser test's reference frames drive the game through it.
#pragma once

#include <SDL.h>

#include "game.h"

inline void pushKeyEvent(Uint32 type, SDL_Keycode key) {
  SDL_Event e{};
  e.type = type;
  e.key.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  e.key.windowID = SDL_GetWindowID(window);
  SDL_PushEvent(&e);
}
