// The four command buttons along the bottom of the screen.
#include "game.h"

// In menuChoice order: FIGHT, ACT, ITEM, MERCY.
const char* const PLAIN_BUTTONS[4] = {"fightbt_0", "actbt_0", "itembt_0", "mercybt_0"};
const char* const HIGHLIGHTED_BUTTONS[4] = {"fightbt_1", "actbt_1", "itembt_1", "mercybt_1"};

// The chosen button is highlighted for the whole player's turn, whatever its
// screen shows. The size is queried into values of its own: queryW and
// queryH are left alone.
void drawCommandButtons() {
  for (int index = 1; index <= 4; index++) {
    bool chosen = phase == PHASE_PLAYER && menuChoice == index;
    SDL_Texture* button = textures[chosen ? HIGHLIGHTED_BUTTONS[index - 1] : PLAIN_BUTTONS[index - 1]];
    int w = 0, h = 0;
    SDL_QueryTexture(button, nullptr, nullptr, &w, &h);
    SDL_Rect rect{BUTTONS_X + (index - 1) * BUTTON_SPACING, BUTTONS_Y, w, h};
    SDL_RenderCopy(renderer, button, nullptr, &rect);
  }
}
