// The window's size and how the picture fills it. The window can be resized
// and maximised; F10 steps it through the sizes that fit the desktop (1x,
// 1.5x, 2x, 3x and the largest 4:3 size, of those that fit), F11 toggles
// desktop fullscreen. The battle is always drawn at 800 x 600; where the
// window holds exactly that, it is drawn straight into the window's
// framebuffer. Otherwise it is drawn into a picture of its own, which is
// shown at the largest 4:3 size that fits, centred on black: at a whole
// multiple nearest-pixel (every pixel a square of k x k), at any other size
// by sharp scaling (sharp_scale.cpp). The window remembers nothing between
// runs: every run starts at 1x, windowed.
#include <algorithm>

#include "game.h"

bool fullscreenShown = false;
SDL_Rect windowedPlace{0, 0, 0, 0};
SDL_Texture* scaledPicture = nullptr;
SDL_Point shownOutput{0, 0};
std::vector<Uint32> picturePixels;
std::vector<Uint32> sharpPixels;

constexpr int PICTURE_W = 800;
constexpr int PICTURE_H = 600;
// The windowed steps of F10, as multiples of the picture, in tenths.
constexpr int WINDOW_STEPS_TENTHS[] = {10, 15, 20, 30};

void forgetWindowScale() {
  fullscreenShown = false;
  windowedPlace = {0, 0, 0, 0};
  if (scaledPicture != nullptr) SDL_DestroyTexture(scaledPicture);
  scaledPicture = nullptr;
  shownOutput = {0, 0};
  picturePixels.clear();
  sharpPixels.clear();
}

std::vector<SDL_Point> windowSteps(SDL_Point room) {
  std::vector<SDL_Point> steps;
  for (int tenths : WINDOW_STEPS_TENTHS) {
    SDL_Point size{PICTURE_W * tenths / 10, PICTURE_H * tenths / 10};
    if (tenths == 10 || (size.x <= room.x && size.y <= room.y)) steps.push_back(size);
  }
  SDL_Rect largest = pictureAreaIn(room);
  if (largest.w > steps.back().x) steps.push_back({largest.w, largest.h});
  return steps;
}

SDL_Point nextWindowSize(SDL_Point current, SDL_Point room) {
  std::vector<SDL_Point> steps = windowSteps(room);
  for (SDL_Point step : steps) {
    if (step.x > current.x) return step;
  }
  return steps.front();
}

// The room the desktop leaves a window's drawing area on the window's
// display: its usable bounds less the window manager's frame, where the
// drawing area starts.
static SDL_Rect drawingRoom() {
  int display = std::max(0, SDL_GetWindowDisplayIndex(window));
  SDL_Rect room{0, 0, PICTURE_W, PICTURE_H};
  if (SDL_GetDisplayUsableBounds(display, &room) != 0) SDL_GetDisplayBounds(display, &room);
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) {
    top = left = bottom = right = 0;
  }
  return {room.x + left, room.y + top, room.w - left - right, room.h - top - bottom};
}

SDL_Point windowRoom() {
  SDL_Rect room = drawingRoom();
  return {room.w, room.h};
}

// The next step, centred in the room with its frame.
void cycleWindowScale() {
  if (fullscreenShown) return;  // the window keeps its size for when F11 returns to it
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0) SDL_RestoreWindow(window);
  SDL_Point current{0, 0};
  SDL_GetWindowSize(window, &current.x, &current.y);
  SDL_Rect room = drawingRoom();
  SDL_Point size = nextWindowSize(current, {room.w, room.h});
  SDL_SetWindowSize(window, size.x, size.y);
  SDL_SetWindowPosition(window, room.x + std::max(0, room.w - size.x) / 2,
                        room.y + std::max(0, room.h - size.y) / 2);
}

// Fullscreen on the window's display; back to the window as it was.
void toggleFullscreen() {
  fullscreenShown = !fullscreenShown;
  if (fullscreenShown) {
    SDL_GetWindowPosition(window, &windowedPlace.x, &windowedPlace.y);
    SDL_GetWindowSize(window, &windowedPlace.w, &windowedPlace.h);
  }
  SDL_SetWindowFullscreen(window, fullscreenShown ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  if (!fullscreenShown && windowedPlace.w > 0) {
    SDL_SetWindowSize(window, windowedPlace.w, windowedPlace.h);
    SDL_SetWindowPosition(window, windowedPlace.x, windowedPlace.y);
  }
}

// F10 and F11 are the window's keys, not the battle's: pressed (not a key
// repeat) they change the window; down, up or repeated, they never reach the
// battle and use up no frame. The browser keeps its canvas: its own zoom and
// fullscreen serve there.
bool takeScreenKey(const SDL_Event& e) {
  if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return false;
  SDL_Keycode key = e.key.keysym.sym;
  if (key != SDLK_F10 && key != SDLK_F11) return false;
#ifndef __EMSCRIPTEN__
  if (e.type == SDL_KEYDOWN && e.key.repeat == 0) {
    if (key == SDLK_F10) cycleWindowScale();
    if (key == SDLK_F11) toggleFullscreen();
  }
#endif
  return true;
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

// The picture's pixels that the sharp scaling of the rectangles reads, from
// the picture (the render target) into picturePixels.
static void readPictureUnder(const std::vector<SDL_Rect>& rects, const SDL_Rect& area) {
  picturePixels.resize(static_cast<size_t>(PICTURE_W) * PICTURE_H);
  for (const SDL_Rect& rect : rects) {
    SDL_Rect out = scaledPart(rect, area);
    if (out.w <= 0 || out.h <= 0) continue;
    SDL_Rect under = pictureUnder(out, area);
    SDL_RenderReadPixels(renderer, &under, SDL_PIXELFORMAT_ARGB8888,
                         picturePixels.data() + under.y * PICTURE_W + under.x, PICTURE_W * 4);
  }
}

// One scaled rectangle written straight into the window's framebuffer, in
// its pixel format (what the renderer has queued is drawn first).
static void writeSharp(const SDL_Rect& out, const SDL_Rect& area) {
  SDL_RenderFlush(renderer);
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return;
  SDL_Rect bounds{0, 0, surface->w, surface->h};
  if (!SDL_HasIntersection(&out, &bounds)) return;
  SDL_Rect part = out;
  SDL_IntersectRect(&out, &bounds, &part);
  sharpPixels.resize(static_cast<size_t>(out.w) * static_cast<size_t>(out.h));
  scaleSharp(picturePixels.data(), area, out, sharpPixels.data(), out.w);
  const Uint32* from = sharpPixels.data() + (part.y - out.y) * out.w + (part.x - out.x);
  Uint8* to = static_cast<Uint8*>(surface->pixels) + part.y * surface->pitch +
              part.x * surface->format->BytesPerPixel;
  SDL_ConvertPixels(part.w, part.h, SDL_PIXELFORMAT_ARGB8888, from, out.w * 4,
                    surface->format->format, to, surface->pitch);
}

// The drawn rectangles of the picture, each shown on the window (a whole
// multiple by the renderer's nearest-pixel copy, any other size by sharp
// scaling, grown by the output pixels that blend it with its neighbours);
// the whole frame with black around the picture.
std::vector<SDL_Rect> copyScaledPicture(const std::vector<SDL_Rect>& rects, bool whole) {
  SDL_Rect area = pictureAreaIn(shownOutput);
  bool exact = wholeMultipleOf(area) > 0;
  if (!exact) readPictureUnder(rects, area);
  SDL_SetRenderTarget(renderer, nullptr);
  if (whole) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer);
  }
  std::vector<SDL_Rect> sent;
  for (const SDL_Rect& rect : rects) {
    SDL_Rect out = scaledPart(rect, area);
    if (out.w <= 0 || out.h <= 0) continue;
    if (exact) {
      SDL_RenderCopy(renderer, scaledPicture, &rect, &out);
    } else {
      writeSharp(out, area);
    }
    sent.push_back(out);
  }
  return sent;
}
