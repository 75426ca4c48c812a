// The screen: the window and its software renderer, the way a frame reaches
// the window's pixels, and the window's size.
//
// The software renderer draws straight into the window's own framebuffer
// where the video driver gives one; a frame then sends only the rectangles
// its draw list changed (present.cpp finds and draws them): on X11 put by
// the game itself (x11_put.cpp), elsewhere by SDL's update of window
// rectangles. A whole frame goes by the renderer's present.
//
// F10 cycles the window through 1x, 2x and 3x (the multiples that fit the
// desktop), F11 toggles desktop fullscreen. The battle is always drawn at
// 800 x 600; where the window holds exactly that, it is drawn straight into
// the window's framebuffer. Otherwise it is drawn into a picture of its
// own, which is copied to the window at the largest whole multiple that
// fits, nearest-pixel, centred on black: every pixel becomes a square of
// k x k, with no blending and no rounding.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "game.h"

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
bool shownListValid = false;
SDL_Surface* shownSurface = nullptr;
bool rectsSendable = false;
int64_t framesSent = 0;
int64_t wholeFramesSent = 0;
int windowScale = 1;
bool fullscreenShown = false;
SDL_Texture* scaledPicture = nullptr;
SDL_Point shownOutput{0, 0};

const char* const WINDOW_TITLE = "Kestrune 设计者：Quillon 开发者：Harrow17";
constexpr int MOST_WINDOW_SCALE = 3;

// ---------------------------------------------------------------------------
// The window and its renderer
// ---------------------------------------------------------------------------

// Video drivers that give a window its own framebuffer, which the software
// renderer can present to directly. SDL's Wayland and Cocoa drivers have
// none: there the renderer could not be made with the hint set.
const char* const FRAMEBUFFER_DRIVERS[] = {"x11", "windows", "dummy", "offscreen"};

bool hasNativeFramebuffer(const std::string& driver) {
  for (const char* name : FRAMEBUFFER_DRIVERS) {
    if (driver == name) return true;
  }
  return false;
}

static void createWindow() {
  window = SDL_CreateWindow(WINDOW_TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            PICTURE_W, PICTURE_H, SDL_WINDOW_SHOWN);
  if (window == nullptr) fatalSdlError(-2);
  setWindowIcon();
}

// The software renderer's finished frame goes straight to the window's own
// framebuffer; SDL would otherwise route it through an OpenGL texture, which
// on a machine without a GPU driver costs a software rasteriser's threads.
// Some screens give the window a framebuffer the renderer cannot draw into
// (an X screen of 30 bits a pixel: "Couldn't find matching render driver");
// there the renderer is made once more through SDL's texture framebuffer,
// and a line says so. SDL chooses between the two once per start of its
// video subsystem, so that is restarted for the second try, on the same
// driver, with a new window. Text input, which the start turns on, is
// turned off again.
void openWindowAndRenderer() {
  const char* videoDriver = SDL_GetCurrentVideoDriver();
  std::string driver = videoDriver == nullptr ? "" : videoDriver;
  bool ownFramebuffer = hasNativeFramebuffer(driver);
  if (ownFramebuffer) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  createWindow();
  renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr && ownFramebuffer) {
    std::string reason = SDL_GetError();
    SDL_DestroyWindow(window);
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    SDL_VideoQuit();
    if (SDL_VideoInit(driver.c_str()) != 0) fatalSdlError(-1);
    ignoreUnusedEventTypes();
    createWindow();
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer != nullptr) {
      SDL_Log("The window's own framebuffer gave no renderer (%s): drawing through SDL's "
              "texture framebuffer instead",
              reason.c_str());
    }
  }
  if (renderer == nullptr) {
    SDL_DestroyWindow(window);
    std::exit(-3);
  }
  catchGoneWindowErrors();  // after the last start of SDL's video
}

// Only the software renderer on a window's own framebuffer keeps the pixels
// of the frame before and can send a part of the window: a GPU renderer's
// back buffer is undefined after a present, and the browser's canvas takes
// the frame whole.
void startPresenting() {
  SDL_RendererInfo info{};
  bool software = SDL_GetRendererInfo(renderer, &info) == 0 &&
                  (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  const char* hint = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
  rectsSendable = software && hint != nullptr && std::string(hint) == "0";
  forgetShownFrame();
}

void forgetShownFrame() {
  forgetDrawLists();
  shownListValid = false;
  shownSurface = nullptr;
  framesSent = 0;
  wholeFramesSent = 0;
}

// ---------------------------------------------------------------------------
// The window's size
// ---------------------------------------------------------------------------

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

// ---------------------------------------------------------------------------
// The frame to the window
// ---------------------------------------------------------------------------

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

// The framebuffer opaque fills may be written into: the window's own, when
// the frame is drawn straight into it (not enlarged through a picture) and
// it holds 32-bit pixels.
static SDL_Surface* directTarget(bool scaled) {
  if (scaled || shownSurface == nullptr || shownSurface->format->BytesPerPixel != 4) return nullptr;
  return shownSurface;
}

// The drawn rectangles to the window: the whole frame by the renderer's
// present, a part put by the game itself on X11 (without waiting for the X
// server), elsewhere by SDL's update of window rectangles. False if the part
// could not be sent: the next frame is then drawn and sent whole.
bool sendPicture(const std::vector<SDL_Rect>& rects, bool whole) {
  if (whole) {
    SDL_RenderPresent(renderer);
    return true;
  }
  SDL_RenderFlush(renderer);
  if (putOnX11(shownSurface, rects)) return true;
  return SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size())) == 0;
}

// The frame routine's end: the changed rectangles drawn and sent, or the
// whole frame when the window's pixels may be lost or stale (the first
// frame, a window event, a new framebuffer, a failed send) or the renderer
// cannot send a part.
void presentFrame() {
  noteQueuedWindowEvents();
  bool scaled = beginScaledFrame();
  bool whole = !shownListValid || !rectsSendable;
  if (rectsSendable) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface != shownSurface) whole = true;
    shownSurface = surface;
  }
  std::vector<SDL_Rect> rects = drawFrameChanges(whole, directTarget(scaled));
  if (scaled) rects = copyScaledPicture(rects, whole);
  if (!rects.empty()) {
    shownListValid = sendPicture(rects, whole);
    framesSent++;
    if (whole) wholeFramesSent++;
  }
  keepDrawList();
}
