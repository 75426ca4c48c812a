// The window's size: F10 cycles the window through 1x, 2x and 3x (the
// multiples that fit the desktop), F11 toggles desktop fullscreen. The
// battle is always drawn at 800 x 600; where the window holds exactly that,
// it is drawn straight into the window's framebuffer. Otherwise it is drawn
// into a picture of its own, which is copied to the window at the largest
// whole multiple that fits, nearest-pixel, centred on black: every pixel
// becomes a square of k x k, with no blending and no rounding.
#include <algorithm>

#include "game.h"

int windowScale = 1;
bool fullscreenShown = false;
SDL_Texture* scaledPicture = nullptr;
SDL_Point shownOutput{0, 0};

constexpr int PICTURE_W = 800;
constexpr int PICTURE_H = 600;
constexpr int MOST_WINDOW_SCALE = 3;

void forgetWindowScale() {
  windowScale = 1;
  fullscreenShown = false;
  if (scaledPicture != nullptr) SDL_DestroyTexture(scaledPicture);
  scaledPicture = nullptr;
  shownOutput = {0, 0};
}

// The next windowed multiple after this one: one more if it fits the room,
// else 1 again.
int nextWindowScale(int scale, int roomW, int roomH) {
  int next = scale + 1;
  bool fits = PICTURE_W * next <= roomW && PICTURE_H * next <= roomH;
  return next <= MOST_WINDOW_SCALE && fits ? next : 1;
}

// The room the desktop leaves a window on the window's display.
static SDL_Rect desktopRoom() {
  int display = std::max(0, SDL_GetWindowDisplayIndex(window));
  SDL_Rect room{0, 0, PICTURE_W, PICTURE_H};
  if (SDL_GetDisplayUsableBounds(display, &room) != 0) SDL_GetDisplayBounds(display, &room);
  return room;
}

static void placeWindowAtScale() {
  int display = std::max(0, SDL_GetWindowDisplayIndex(window));
  SDL_SetWindowSize(window, PICTURE_W * windowScale, PICTURE_H * windowScale);
  SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                        SDL_WINDOWPOS_CENTERED_DISPLAY(display));
}

void cycleWindowScale() {
  if (fullscreenShown) return;  // the window keeps its multiple for when F11 returns to it
  SDL_Rect room = desktopRoom();
  windowScale = nextWindowScale(windowScale, room.w, room.h);
  placeWindowAtScale();
}

void toggleFullscreen() {
  fullscreenShown = !fullscreenShown;
  SDL_SetWindowFullscreen(window, fullscreenShown ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  if (!fullscreenShown) placeWindowAtScale();
}

// The frame's event, if it is F10 or F11 pressed (not a key repeat). The
// battle then takes the key as it takes every key it has no use for. The
// browser keeps its canvas: its own zoom and fullscreen serve there.
void takeWindowKey() {
#ifndef __EMSCRIPTEN__
  if (event.type != SDL_KEYDOWN || event.key.repeat != 0) return;
  if (event.key.keysym.sym == SDLK_F10) cycleWindowScale();
  if (event.key.keysym.sym == SDLK_F11) toggleFullscreen();
#endif
}

// The largest whole multiple of the picture that fits the output, at least
// 1, and where it stands, centred.
int pictureScaleIn(SDL_Point output) {
  return std::max(1, std::min(output.x / PICTURE_W, output.y / PICTURE_H));
}

SDL_Rect scaledRect(const SDL_Rect& rect, SDL_Point output) {
  int k = pictureScaleIn(output);
  int left = (output.x - PICTURE_W * k) / 2, top = (output.y - PICTURE_H * k) / 2;
  return {left + rect.x * k, top + rect.y * k, rect.w * k, rect.h * k};
}

static SDL_Point outputSize() {
  SDL_Point output{PICTURE_W, PICTURE_H};
  SDL_GetRendererOutputSize(renderer, &output.x, &output.y);
  return output;
}

// True when the frame goes through the picture of its own: made on first
// use, in the window's pixel format (so that blending gives the same
// pixels as in the window), and its pixels are then undefined, so the
// frame is drawn whole. A new output size also has the frame drawn whole.
bool beginScaledFrame() {
  SDL_Point output = outputSize();
  if (output.x != shownOutput.x || output.y != shownOutput.y) shownListValid = false;
  shownOutput = output;
  if (output.x == PICTURE_W && output.y == PICTURE_H) return false;
  if (scaledPicture == nullptr) {
    scaledPicture = SDL_CreateTexture(renderer, SDL_GetWindowPixelFormat(window),
                                      SDL_TEXTUREACCESS_TARGET, PICTURE_W, PICTURE_H);
    SDL_SetTextureBlendMode(scaledPicture, SDL_BLENDMODE_NONE);
    shownListValid = false;
  }
  SDL_SetRenderTarget(renderer, scaledPicture);
  return true;
}

// The drawn rectangles of the picture, each enlarged onto the window; the
// whole frame with black around the picture.
std::vector<SDL_Rect> copyScaledPicture(const std::vector<SDL_Rect>& rects, bool whole) {
  SDL_SetRenderTarget(renderer, nullptr);
  if (whole) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer);
  }
  std::vector<SDL_Rect> sent;
  for (const SDL_Rect& rect : rects) {
    SDL_Rect onWindow = scaledRect(rect, shownOutput);
    SDL_RenderCopy(renderer, scaledPicture, &rect, &onWindow);
    sent.push_back(onWindow);
  }
  return sent;
}
