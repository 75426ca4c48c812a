// The devices the game draws and plays on (the window, its renderer, the
// audio device's state) and the exits for a fatal SDL error. Start-up sets
// the devices up; the registry, the drawing routines and the controllers use
// them; every file that can fail at start-up exits through here.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game.h"

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
bool audioDeviceOpen = true;

// SDL's error text on standard output, as SDL words it, then the exit code.
void fatalSdlError(int code) {
  std::printf("%s", SDL_GetError());
  std::exit(code);
}

// SDL's error text on standard output as above; then one line on standard
// error with the step and the file, which SDL's text does not always name
// (a missing sound gives "Mix_LoadWAV_RW with NULL src"), so that a player
// knows what to restore.
void fatalFileError(int code, const char* step, const std::string& path) {
  std::printf("%s", SDL_GetError());
  std::fflush(stdout);
  std::fprintf(stderr, "kestrune: could not %s %s\n", step, path.c_str());
  std::exit(code);
}
