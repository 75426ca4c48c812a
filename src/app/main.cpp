// kestrune: start the battle, run it until the player quits, shut down.
#include "game.h"

int main(int argc, char* argv[]) {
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
