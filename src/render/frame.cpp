// The frame's picture: each part of the screen updated and drawn, back to
// front, into the draw list (present.cpp), which the frame's end sends.
#include <cstdio>

#include "game.h"

constexpr SDL_Color BLACK{0, 0, 0, 255};
constexpr SDL_Color WHITE{255, 255, 255, 255};
constexpr SDL_Rect MENU_BOX{141, 316, 516, 128};
constexpr SDL_Rect ENEMY_TURN_BOX{334, 294, 143, 154};
constexpr int BOX_BORDER = 5;
constexpr double BOB_PIXELS_PER_SECOND = 6.0;  // up for half a second, down for half
constexpr int FPS_REBUILD_FRAMES = 20;
// The labels and the FPS line hand the text renderer an alpha byte of 0,
// which it draws fully opaque.
constexpr SDL_Color FPS_WHITE{255, 255, 255, 0};

// The frame's own parts, drawn in this order by drawFrame.
static void drawEnemy();
static void drawMissLabel();
static void placeBattleBox();
static void drawBattleBox();
static void drawHeart();
static void drawFpsOverlay();

void drawFrame() {
  drawList.clear();  // on black
  moveEnemyBob();
  drawEnemy();
  drawMissLabel();
  placeBattleBox();
  if (phase != PHASE_GAME_OVER) {
    drawBattleBox();
    drawStatusLine();
    if (phase == PHASE_ENEMY) resetHeartForEnemyTurn();
    if (phase == PHASE_PLAYER) runPlayerTurnScreens();
    drawHeart();
    drawCommandButtons();
  }
  drawFpsOverlay();
  if (phase == PHASE_GAME_OVER) drawGameOverScreen();
}

// The top edge sinks for the first half of each cycle (the rate's whole
// frames: a second at a whole rate) and comes back up for the second half,
// while the bottom edge stays put: the enemy breathes. A cycle of an odd
// number of frames holds still on its middle frame, so that both halves take
// as many steps and every cycle ends where it began (at 60 it is 30 and 30).
void moveEnemyBob() {
  int cycle = periodFrames(targetFps);
  int twiceFrame = 2 * static_cast<int>(frameCount % cycle) + 1;  // twice the frame's middle
  double step = BOB_PIXELS_PER_SECOND / targetFps;
  if (twiceFrame < cycle) enemyBob += step;
  if (twiceFrame > cycle) enemyBob -= step;
}

static void drawEnemy() {
  if (enemyShown != 1 || phase == PHASE_GAME_OVER) return;
  drawScaled("GermanyR1",
             {325, truncToInt(70.0 + enemyBob), 150, truncToInt(150.0 - enemyBob)});
}

// Shown above the enemy for half a second after a missed attack.
static void drawMissLabel() {
  if (!missShown) return;
  if (static_cast<double>(frameCount - missFrame) > targetFps / 2.0) missShown = false;
  drawNatural("miss", 335, 80);
}

// The wide box holds the menu; the enemy's first turns use the small box.
static void placeBattleBox() {
  if (phase == PHASE_PLAYER) {
    battleBox = MENU_BOX;
  } else if (enemyShown == 1 && turn >= 1 && turn <= 3) {
    battleBox = ENEMY_TURN_BOX;
  }
}

// A white border 5 pixels wide around a black interior. The border is filled
// as its four sides: the same pixels as filling the whole outer rectangle
// white under the black interior, without writing the interior twice.
static void drawBattleBox() {
  const SDL_Rect& in = battleBox;
  int outerW = in.w + 2 * BOX_BORDER;
  fillRect({in.x - BOX_BORDER, in.y - BOX_BORDER, outerW, BOX_BORDER}, WHITE);  // top
  fillRect({in.x - BOX_BORDER, in.y + in.h, outerW, BOX_BORDER}, WHITE);        // bottom
  fillRect({in.x - BOX_BORDER, in.y, BOX_BORDER, in.h}, WHITE);                 // left
  fillRect({in.x + in.w, in.y, BOX_BORDER, in.h}, WHITE);                       // right
  fillRect(in, BLACK);
}

static void drawHeart() {
  if (heartShown != 1) return;
  drawNatural("RedHeart", truncToInt(static_cast<double>(heartPos.x)),
              truncToInt(static_cast<double>(heartPos.y)));
}

// Rebuilt every 20 frames from the rate measured on the pass before.
static void drawFpsOverlay() {
  if (frameCount % FPS_REBUILD_FRAMES == 0) {
    SDL_Texture*& fps = textures["FPS"];
    SDL_DestroyTexture(fps);
    char text[64];
    std::snprintf(text, sizeof text, "FPS: %.3lf", measuredFps);
    fps = makeTextTexture(text, fonts[FONT_NAME][24], FPS_WHITE);
  }
  drawNatural("FPS", 0, 0);
}
