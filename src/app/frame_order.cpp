// One frame, in order: the rules that run before the frame's event, the
// event itself, the frame's picture recorded into the draw list
// (src/render/frame.cpp), and what it changed sent to the window
// (screen.cpp).
#include "game.h"

void runFrame() {
  if (hp <= 0) enterGameOver();  // NaN is not dead
  updateHp();
  if (phase == PHASE_PLAYER) placeHeartOnMenu();
  if (takeFrameEvent()) {
    takeWindowKey();  // F10, F11: the window's size; the battle takes them as unused keys
    handleEvent();
  }
  advanceEnemyTurn();
  drawFrame();
  presentFrame();
}
