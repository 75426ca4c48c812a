// The window's icon and class: the player's red heart, as the desktop menus
// show it, and the class the desktop entry names (StartupWMClass), so that
// docks and task bars show the game's own icon.
#include <string>

#include "game.h"

const char* const WINDOW_ICON_PATH = "resources/Sprites/UI/kestrune_icon.png";
// An icon larger than this is not decoded: a file of a few bytes can declare
// a picture of gigabytes, and an icon needs no more.
constexpr Uint32 WINDOW_ICON_MAX_SIDE = 256;
// The X11 window class; packaging/org.kestrune.kestrune.desktop.in names it too.
const char* const WINDOW_CLASS = "kestrune";

// Before SDL_Init: SDL's X11 driver takes the class from the environment
// variable SDL_VIDEO_X11_WMCLASS, else from the executable's file name
// (which a renamed copy would change). A class the user set there stays.
void setWindowClass() {
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", WINDOW_CLASS, 0);
}

// The icon file as a surface, or null with SDL's error text set.
static SDL_Surface* loadWindowIcon() {
  SDL_RWops* file = openRegularFile(WINDOW_ICON_PATH);
  if (file == nullptr) return nullptr;
  SDL_Surface* icon = nullptr;
  PngHeader header = readPngHeader(file);
  if (!header.png) {
    SDL_SetError("not a PNG file");
  } else if (header.w > WINDOW_ICON_MAX_SIDE || header.h > WINDOW_ICON_MAX_SIDE) {
    SDL_SetError("%u x %u pixels, larger than an icon", header.w, header.h);
  } else {
    icon = IMG_LoadPNG_RW(file);
  }
  SDL_RWclose(file);
  return icon;
}

// The icon is not needed to play: a missing or damaged file is logged and
// the window keeps the desktop's default icon.
void setWindowIcon() {
  SDL_Surface* icon = loadWindowIcon();
  if (icon == nullptr) {
    std::string reason = SDL_GetError();
    SDL_Log("The window icon %s could not be loaded (%s): the window has no icon of its own",
            WINDOW_ICON_PATH, reason.c_str());
    SDL_ClearError();
    return;
  }
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}
