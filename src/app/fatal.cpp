// The exits for a fatal error: start-up's steps, the registry and the asset
// files end the game through here. These routines call nothing of the
// game's own, so that every file may call them.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game.h"

// SDL's error text on standard output, as SDL words it, then the exit code.
void fatalSdlError(int code) {
  std::printf("%s", SDL_GetError());
  std::exit(code);
}

// SDL's error text on standard output as above; then one line on standard
// error with the step and the file, which SDL's text does not always name
// (a damaged sound gives "Missing data chunk in WAVE file"), so that a
// player knows what to restore.
void fatalFileError(int code, const char* step, const std::string& path) {
  std::printf("%s", SDL_GetError());
  std::fflush(stdout);
  std::fprintf(stderr, "kestrune: could not %s %s\n", step, path.c_str());
  std::exit(code);
}
