// kestrune: start the battle, run it until the player quits, shut down.
#include <csignal>

#include "game.h"

// A write to a pipe whose reader has gone (the game's output piped into a
// program that has ended, such as head) fails instead of ending the game by
// SIGPIPE: the game goes on, and a failing start-up still exits with its
// code and names its file on the other stream. Windows has no such signal.
static void ignoreBrokenPipes() {
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

int main(int argc, char* argv[]) {
  ignoreBrokenPipes();
  readTargetFps(argc, argv);
  SDL_Log("SET_FPS -> %lf\n", targetFps);
  enterDataFolder();
  initGame();
#ifdef __EMSCRIPTEN__
  runWebLoop();  // the browser runs the frames; the last one shuts the game down
#else
  runFrameLoop();
  shutdownGame();
#endif
  return 0;
}
