#include "harness.h"

#include <gtest/gtest.h>

#include <cstdlib>

std::vector<std::string> logLines;

static void captureLog(void*, int, SDL_LogPriority, const char* message) {
  logLines.push_back(message);
}

// A test that leaves the game running gets the orderly shutdown after it, so
// that the leak checker sees only what the game itself fails to release.
// (After shutdownGame SDL is no longer initialised.)
class ShutdownAfterTest : public ::testing::Environment {
 public:
  void TearDown() override {
    if (renderer != nullptr && SDL_WasInit(SDL_INIT_EVERYTHING) != 0) shutdownGame();
  }
};
static ::testing::Environment* const shutdownAfterTest =
    ::testing::AddGlobalTestEnvironment(new ShutdownAfterTest);

void startGame(double fps) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  SDL_LogSetOutputFunction(captureLog, nullptr);
  targetFps = fps;
  initGame();
}

void runFrames(int count) {
  for (int i = 0; i < count; i++) {
    runFrame();
    frameCount = frameCount + 1;
  }
}

void runUntilFrame(int frame) { runFrames(frame - frameCount); }

static void pushKey(Uint32 type, SDL_Keycode key) {
  SDL_Event e{};
  e.type = type;
  e.key.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  e.key.windowID = SDL_GetWindowID(window);
  SDL_PushEvent(&e);
}

void pushKeyDown(SDL_Keycode key) { pushKey(SDL_KEYDOWN, key); }
void pushKeyUp(SDL_Keycode key) { pushKey(SDL_KEYUP, key); }

void pushQuit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
}

void pressKey(SDL_Keycode key) {
  pushKeyDown(key);
  runFrames(1);
}

Uint32 pixelAt(int x, int y) {
  Uint32 pixel = 0;
  SDL_Rect rect{x, y, 1, 1};
  SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
  return pixel;
}

std::vector<Uint32> readScreen() {
  std::vector<Uint32> pixels(800 * 600);
  SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), 800 * 4);
  return pixels;
}

void haltSounds() { Mix_HaltChannel(-1); }

std::vector<std::string> playingSounds() {
  std::vector<std::string> names;
  int channels = Mix_AllocateChannels(-1);
  for (int channel = 0; channel < channels; channel++) {
    if (!Mix_Playing(channel)) continue;
    for (auto& [name, chunk] : soundChunks) {
      if (chunk == Mix_GetChunk(channel)) names.push_back(name);
    }
  }
  return names;
}

std::vector<Uint32> readTexture(SDL_Texture* texture, int& w, int& h) {
  w = 0;
  h = 0;
  if (SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0) return {};
  SDL_Texture* target =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  SDL_Texture* previous = SDL_GetRenderTarget(renderer);
  SDL_SetRenderTarget(renderer, target);
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  SDL_GetTextureBlendMode(texture, &mode);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_SetTextureBlendMode(texture, mode);
  std::vector<Uint32> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4);
  SDL_SetRenderTarget(renderer, previous);
  SDL_DestroyTexture(target);
  return pixels;
}

SDL_Texture* makeSolidTexture(int w, int h, SDL_Color colour) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, colour.r, colour.g, colour.b, colour.a));
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
  SDL_FreeSurface(surface);
  return texture;
}
