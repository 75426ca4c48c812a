// HP and its draining KR part, and the status line under the battle box.
#include <cmath>
#include <cstdio>

#include "game.h"

constexpr double FAST_DRAIN_GAP = 10.0;  // a larger gap drains four points in two seconds
constexpr double BAR_PIXELS = 100.0;     // the bar's width at full HP
constexpr SDL_Color BAR_BACK{191, 0, 0, 255};
constexpr SDL_Color KR_MAGENTA{255, 0, 255, 255};
constexpr SDL_Color HP_YELLOW{255, 255, 0, 255};
constexpr SDL_Color NUMBER_WHITE{255, 255, 255, 255};
constexpr SDL_Color NUMBER_PINK{255, 0, 255, 255};

std::string hpKey;  // the number's key as last made, for this number and colour
double keyedNumber = 0.0;
bool keyedPink = false;

// Clamp to the maximum, raise the shown value to a heal, and drain one point
// of KR at its cadence: each second for a small gap, faster for a large one.
void updateHp() {
  if (hp > MAX_HP) hp = MAX_HP;
  if (hp > shownHp) shownHp = hp;
  if (shownHp == hp) return;  // a NaN counts as different
  bool fastCadence = shownHp - hp > FAST_DRAIN_GAP;
  if (fastCadence && frameCount % periodFrames(targetFps / 1.5) == 0) {
    shownHp -= 1.0;
  } else if (frameCount % periodFrames(targetFps) == 0) {
    shownHp -= 1.0;
  }
}

// "HP-92-white" and a line break: the number as a stream writes a double
// ("%g", six significant digits; -0 as "-0"). Made again only when the
// number or its colour changed: most frames show the key of the frame before.
static const std::string& hpTextureKey(double shown, bool pink) {
  double number = std::ceil(shown);
  bool same = !hpKey.empty() && number == keyedNumber &&
              std::signbit(number) == std::signbit(keyedNumber) && pink == keyedPink;
  if (same) return hpKey;
  char key[64];
  std::snprintf(key, sizeof key, "HP-%g-%s\n", number, pink ? "pink" : "white");
  hpKey = key;
  keyedNumber = number;
  keyedPink = pink;
  return hpKey;
}

constexpr int BAR_X = 345, BAR_Y = 464, BAR_H = 20;

// The bar from its left end to an HP amount; nothing for an amount of 0 or
// less (as on the frame an item takes HP there), since a fill of negative
// width has no defined picture.
static void fillBarPart(double amount, SDL_Color colour) {
  int width = truncToInt(amount * BAR_PIXELS / MAX_HP);
  if (width > 0) fillRect({BAR_X, BAR_Y, width, BAR_H}, colour);
}

// Name and level, HP label, bar (red, then magenta KR, then yellow HP), KR
// label and the number, left to right from x 137. The number is rendered once
// per value and colour and kept.
void drawStatusLine() {
  int x = 137;
  drawNatural("CHARA   LV  19", x, 458);
  x += queryW + 20;
  drawNatural("spr_hpname_0", x, 470);
  x += queryW + 10;

  fillRect({BAR_X, BAR_Y, truncToInt(BAR_PIXELS), BAR_H}, BAR_BACK);
  fillBarPart(shownHp, KR_MAGENTA);
  fillBarPart(hp, HP_YELLOW);
  x = truncToInt(x + (std::fmax(shownHp * BAR_PIXELS / MAX_HP, BAR_PIXELS) + 20.0));

  drawNatural("kr", x, 470);
  x += queryW + 20;

  bool pink = !(shownHp == hp);
  const std::string& key = hpTextureKey(shownHp, pink);
  SDL_Texture*& number = textures[key];
  if (number == nullptr) {
    char text[32];
    std::snprintf(text, sizeof text, "%d / %d", truncToInt(std::ceil(shownHp)), truncToInt(MAX_HP));
    number = makeTextTexture(text, fonts[FONT_NAME][LABEL_SIZE], pink ? NUMBER_PINK : NUMBER_WHITE);
  }
  drawNatural(key, x, 460);
}
