// kestrune: start the battle, run it until the player quits, shut down.
#include "game.h"

int main(int argc, char* argv[]) {
  readTargetFps(argc, argv);
  SDL_Log("SET_FPS -> %lf\n", targetFps);
  enterDataFolder();
  initGame();
  runFrameLoop();
  shutdownGame();
  return 0;
}
