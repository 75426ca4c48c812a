// The screen: the window and its software renderer, the way a frame reaches
// the window's pixels, and the window's size.
//
// The software renderer draws straight into the window's own framebuffer
// where the video driver gives one; a frame then sends only the rectangles
// its draw list changed (present.cpp finds and draws them): on X11 put by
// the game itself (x11_put.cpp), elsewhere by SDL's update of window
// rectangles. A whole frame goes by the renderer's present.
//
// The window can be resized and maximised; F10 steps it through the sizes
// that fit the desktop (1x, 1.5x, 2x, 3x and the largest 4:3 size, of those
// that fit), F11 toggles desktop fullscreen. The battle is always drawn at
// 800 x 600; where the window holds exactly that, it is drawn straight into
// the window's framebuffer. Otherwise it is drawn into a picture of its own,
// which is shown at the largest 4:3 size that fits, centred on black: at a
// whole multiple nearest-pixel (every pixel a square of k x k), at any other
// size by sharp scaling (sharp_scale.cpp). The window remembers nothing
// between runs: every run starts at 1x, windowed.
#include <algorithm>
#include <cstdlib>
#include <string>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "game.h"

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
bool shownListValid = false;
SDL_Surface* shownSurface = nullptr;
bool rectsSendable = false;
int64_t framesSent = 0;
int64_t wholeFramesSent = 0;
bool fullscreenShown = false;
SDL_Rect windowedPlace{0, 0, 0, 0};
SDL_Texture* scaledPicture = nullptr;
SDL_Point shownOutput{0, 0};
std::vector<Uint32> picturePixels;
std::vector<Uint32> sharpPixels;

const char* const WINDOW_TITLE = "Kestrune 设计者：Quillon 开发者：Harrow17";
// The windowed steps of F10, as multiples of the picture, in tenths.
constexpr int WINDOW_STEPS_TENTHS[] = {10, 15, 20, 30};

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

// The desktop's window can be resized and maximised (the picture is shown
// at the largest 4:3 size that fits it); the browser's canvas keeps its size.
#ifdef __EMSCRIPTEN__
constexpr Uint32 WINDOW_FLAGS = SDL_WINDOW_SHOWN;
#else
constexpr Uint32 WINDOW_FLAGS = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
#endif

static void createWindow() {
  window = SDL_CreateWindow(WINDOW_TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            PICTURE_W, PICTURE_H, WINDOW_FLAGS);
  if (window == nullptr) fatalSdlError(EXIT_WINDOW);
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
    if (SDL_VideoInit(driver.c_str()) != 0) fatalSdlError(EXIT_SDL);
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
    std::exit(EXIT_NO_RENDERER);
  }
  catchGoneWindowErrors();  // after the last start of SDL's video
}

// Only the software renderer on a window's own framebuffer keeps the pixels
// of the frame before and can send a part of the window: a GPU renderer's
// back buffer is undefined after a present. SDL's browser driver always
// gives the window a framebuffer of its own, whose parts go to the canvas
// by putOnCanvas.
void startPresenting() {
  SDL_RendererInfo info{};
  bool software = SDL_GetRendererInfo(renderer, &info) == 0 &&
                  (info.flags & SDL_RENDERER_SOFTWARE) != 0;
#ifdef __EMSCRIPTEN__
  bool ownFramebuffer = true;
#else
  const char* hint = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
  bool ownFramebuffer = hint != nullptr && std::string(hint) == "0";
#endif
  rectsSendable = software && ownFramebuffer;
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

// The window's keys the frame's intake passed over, acted on in order, then
// forgotten. The browser keeps its canvas: its own zoom and fullscreen serve
// there.
void applyWindowKeys() {
#ifndef __EMSCRIPTEN__
  for (SDL_Keycode key : windowKeysPressed) {
    if (key == SDLK_F10) cycleWindowScale();
    if (key == SDLK_F11) toggleFullscreen();
  }
#endif
  windowKeysPressed.clear();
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

// The framebuffer opaque fills may be written into: the window's own, when
// the frame is drawn straight into it (not enlarged through a picture) and
// it holds 32-bit pixels.
static SDL_Surface* directTarget(bool scaled) {
  if (scaled || shownSurface == nullptr || shownSurface->format->BytesPerPixel != 4) return nullptr;
  return shownSurface;
}

// The rectangles' parts that lie on the window's drawing area (its size in
// pixels, and its framebuffer's): SDL's X11 update clips a rectangle that
// reaches past an edge wrongly (one left of the window is moved right by its
// width, one past the right or bottom edge gets a negative size, which ends
// the game with the X server's BadValue), so none is sent that does.
std::vector<SDL_Rect> onDrawingArea(const std::vector<SDL_Rect>& rects, SDL_Surface* surface) {
  SDL_Rect area{0, 0, 0, 0};
  SDL_GetWindowSizeInPixels(window, &area.w, &area.h);
  if (surface != nullptr) area.w = std::min(area.w, surface->w), area.h = std::min(area.h, surface->h);
  std::vector<SDL_Rect> parts;
  for (const SDL_Rect& rect : rects) {
    SDL_Rect part;
    if (SDL_IntersectRect(&rect, &area, &part)) parts.push_back(part);
  }
  return parts;
}

// The drawn rectangles to the window: the whole frame by the renderer's
// present, a part put by the game itself on X11 (without waiting for the X
// server) or into the browser's canvas, elsewhere by SDL's update of window
// rectangles (in the browser that copies the whole framebuffer: it serves
// where the canvas cannot take a part); only what lies on the window. False
// if the part could not be sent: the next frame is then drawn and sent whole.
bool sendPicture(const std::vector<SDL_Rect>& rects, bool whole) {
  if (whole) {
    SDL_RenderPresent(renderer);
    return true;
  }
  SDL_RenderFlush(renderer);
  std::vector<SDL_Rect> parts = onDrawingArea(rects, shownSurface);
  if (parts.empty()) return true;
  if (putOnX11(shownSurface, parts)) return true;
  if (putOnCanvas(shownSurface, parts)) return true;
  return SDL_UpdateWindowSurfaceRects(window, parts.data(), static_cast<int>(parts.size())) == 0;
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
    bool canvasHeld = canvasHoldsLastFrame();
    if (surface != shownSurface || !canvasHeld) whole = true;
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

// ---------------------------------------------------------------------------
// The frame to the browser's canvas
// ---------------------------------------------------------------------------

// SDL's browser driver sends every update whole: it copies the whole
// framebuffer into an ImageData of the canvas's size (Module.SDL2.image),
// each pixel's fourth byte set to 255, and puts it at (0, 0), making the
// canvas's context and the ImageData anew for another canvas or size. The
// game puts only its parts into that same ImageData and onto the canvas
// (putImageData's dirty rectangle), so the canvas holds what SDL's whole
// copy would have put.
#ifdef __EMSCRIPTEN__

// 0 where the canvas may not hold the last frame put, and the frame must be
// put whole: no whole put made yet, or made for another canvas, context or
// size, a lost context, a canvas not seen before, or a context back from
// being lost (it starts blank) since the last frame.
EM_JS(int, canvasHoldsLastPut, (int w, int h), {
  var canvas = Module['canvas'];
  var shown = Module['kestruneCanvasShown'];
  var seen = shown && shown.canvas === canvas;
  if (!seen) {
    shown = {canvas: canvas, blank: false};
    Module['kestruneCanvasShown'] = shown;
    canvas.addEventListener('contextrestored', function() { shown.blank = true; });
  }
  var blank = shown.blank;
  shown.blank = false;
  var sdl = Module['SDL2'];
  var same = sdl && sdl.image && sdl.ctxCanvas === canvas && sdl.imageCtx === sdl.ctx &&
             sdl.w === w && sdl.h === h && canvas.width === w && canvas.height === h &&
             !(sdl.ctx.isContextLost && sdl.ctx.isContextLost());
  return seen && !blank && same ? 1 : 0;
});

// The rectangles of the framebuffer (32-bit pixels: R, G, B and a spare byte
// in memory order, as the canvas's) into SDL's ImageData and onto the canvas.
EM_JS(void, putRectsOnCanvas, (const void* pixels, int pitch, int w, const int* rects, int count), {
  var sdl = Module['SDL2'];
  var data = sdl.image.data;
  var image = sdl.data32Data === data ? sdl.data32 : new Int32Array(data.buffer);
  for (var r = 0; r < count; r++) {
    var at = (rects >> 2) + r * 4;
    var x = HEAP32[at], y = HEAP32[at + 1], rw = HEAP32[at + 2], rh = HEAP32[at + 3];
    for (var row = y; row < y + rh; row++) {
      var from = ((pixels + row * pitch) >> 2) + x;
      var to = row * w + x;
      for (var i = 0; i < rw; i++) image[to + i] = HEAP32[from + i] | 0xff000000;
    }
    sdl.ctx.putImageData(sdl.image, 0, 0, x, y, rw, rh);
  }
});

bool canvasHoldsLastFrame() {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  return surface != nullptr && canvasHoldsLastPut(surface->w, surface->h) != 0;
}

// The rectangles lie on the framebuffer (onDrawingArea).
bool putOnCanvas(SDL_Surface* surface, const std::vector<SDL_Rect>& rects) {
  if (surface == nullptr || surface->format->BytesPerPixel != 4) return false;
  putRectsOnCanvas(surface->pixels, surface->pitch, surface->w,
                   reinterpret_cast<const int*>(rects.data()), static_cast<int>(rects.size()));
  return true;
}

#else

bool canvasHoldsLastFrame() { return true; }
bool putOnCanvas(SDL_Surface*, const std::vector<SDL_Rect>&) { return false; }

#endif
