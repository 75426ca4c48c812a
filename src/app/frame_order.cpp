// One frame, in order: the rules that run before the frame's event, the
// event itself, the frame's picture recorded into the draw list
// (src/render/frame.cpp), and what it changed sent to the window
// (screen.cpp).
#include "game.h"

void runFrame() {
  if (hp <= 0) enterGameOver();  // NaN is not dead
  updateHp();
  if (phase == PHASE_PLAYER) placeHeartOnMenu();
  if (takeFrameEvent()) handleEvent();
  applyWindowKeys();  // F10 and F11, which the intake passed over
  advanceEnemyTurn();
  drawFrame();
  presentFrame();
}
