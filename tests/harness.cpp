/*
 * Runs the game inside the test process and exposes what it shows, plays and logs. A test goes
 * through startGame, which sets up SDL and the game's globals, then pushes events and advances by
 * whole passes of runPass, and afterwards reads pixels, mixer channels or logLines. The drawing
 * and reading helpers use the game's own renderer, so they need a started game. A listener
 * registered before main ends the game after each test, so textures and fonts must not be kept
 * from one test to the next.
 */
#include "harness.h"
#include "key_event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

std::vector<std::string> logLines;

static void captureLog(void*, int, SDL_LogPriority, const char* message) {
  logLines.push_back(message);
}

// A test that leaves the game running gets the orderly shutdown after it, so
// that the leak checker sees only what the game itself fails to release; the
// rate goes back to the command line's default and the battle to its starting
// values, so that the next test of the program starts as in a process of its
// own. (After shutdownGame SDL is not initialised.)
static void endRunningGame() {
  // startGame calls this too, so it often runs when the game is already down; the SDL_WasInit test
  // keeps a renderer pointer left from that shutdown from causing a second one.
  if (renderer != nullptr && SDL_WasInit(SDL_INIT_EVERYTHING) != 0) shutdownGame();
  targetFps = 60.0;
  resetBattle();
}

// CTest starts the test programs in the source folder, whose resources/ the
// game's relative paths name; a program started from another folder moves
// there first.
static const bool inSourceFolder = [] {
  // The error_code overloads do not throw; an exception during static initialisation would end the
  // program before any test ran.
  std::error_code error;
  if (!std::filesystem::is_directory("resources", error)) {
    std::filesystem::current_path(KESTRUNE_SOURCE_DIR, error);
  }
  return true;
}();

class ShutdownAfterEachTest : public ::testing::EmptyTestEventListener {
 public:
  void OnTestEnd(const ::testing::TestInfo&) override { endRunningGame(); }
};
// The bool exists to have the lambda run during static initialisation. GoogleTest owns the
// appended listener and deletes it.
static const bool shutdownAfterEachTest = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ShutdownAfterEachTest);
  return true;
}();

// Sets an environment variable of this process unless it is set already
// (setenv on POSIX, _putenv_s on Windows).
static void setEnvironmentDefault(const std::string& name, const std::string& value) {
  // A variable set to an empty string counts as set and is kept.
  if (std::getenv(name.c_str()) != nullptr) return;
#ifdef _WIN32
  _putenv_s(name.c_str(), value.c_str());
#else
  setenv(name.c_str(), value.c_str(), 1);
#endif
}

// The order matters: SDL reads the driver variables when initGame initialises it, endRunningGame
// puts targetFps back to 60 and so must precede the new rate, and clearing the log after it drops
// whatever the old game's shutdown logged.
void startGame(double fps) {
  setEnvironmentDefault("SDL_VIDEODRIVER", "dummy");
  setEnvironmentDefault("SDL_AUDIODRIVER", "dummy");
  SDL_LogSetOutputFunction(captureLog, nullptr);
  endRunningGame();
  logLines.clear();
  targetFps = fps;
  initGame();
}

void runFrames(int64_t count) {
  for (int64_t i = 0; i < count; i++) runPass();
}

// A frame already reached gives a count of zero or less, and nothing runs.
void runUntilFrame(int64_t frame) { runFrames(frame - frameCount); }

void startPlayerTurn(double fps) {
  startGame(fps);
  holdSoundsOnChannels();
  // At 60 this is frame 122; at 59.94 the product 119.88 is cut to 119, giving frame 121.
  runUntilFrame(static_cast<int64_t>(2.0 * fps) + 2);
  ASSERT_EQ(phase, PHASE_PLAYER);
  ASSERT_EQ(queuedEvents(), 0);
}

void pushKeyDown(SDL_Keycode key) { pushKeyEvent(SDL_KEYDOWN, key); }
void pushKeyUp(SDL_Keycode key) { pushKeyEvent(SDL_KEYUP, key); }

void pushQuit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
}

// With a null buffer SDL only counts the events and leaves them queued; it does not pump for new
// ones.
int queuedEvents() {
  return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// Returns the number of the frame that took the last event, or -1 when the queue was empty. The
// limit of 12 frames ends the loop if the game stops taking events, and the first expectation then
// fails.
int runUntilTaken() {
  int queued = queuedEvents();
  int taken = -1;
  int frames = 0;
  for (; queuedEvents() > 0 && frames < 12; frames++) {
    // Emptying the channels before each frame leaves only the last frame's sounds for
    // playingSounds to find.
    haltSounds();
    taken = static_cast<int>(frameCount);  // the key tests run far below 2^31 frames
    runFrames(1);
  }
  EXPECT_EQ(queuedEvents(), 0) << "events left in the queue";
  EXPECT_EQ(frames, queued) << "one event taken on each frame";
  return taken;
}

int pressKey(SDL_Keycode key) {
  pushKeyDown(key);
  return runUntilTaken();
}

void pressKeys(const std::vector<SDL_Keycode>& keys) {
  for (SDL_Keycode key : keys) pressKey(key);
}

// Has no frame limit, unlike runUntilTaken, and returns only once the queue is empty.
void takeStartupEvents() {
  while (queuedEvents() > 0) runFrames(1);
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

std::vector<Uint32> readWindow(int& w, int& h) {
  w = 0;
  h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  std::vector<Uint32> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4);
  return pixels;
}

Uint32 rgb(Uint32 pixel) { return pixel & 0xFFFFFF; }

Uint32 argb(Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
  // Widened first, because a Uint8 promotes to int, where 255 shifted by 24 would overflow. For
  // example, 0x12, 0x34, 0x56 with alpha 0xFF gives 0xFF123456.
  return static_cast<Uint32>(a) << 24 | static_cast<Uint32>(r) << 16 |
         static_cast<Uint32>(g) << 8 | b;
}

Uint32 argb(SDL_Color colour) { return argb(colour.r, colour.g, colour.b, colour.a); }

// Row by row and without alpha, the same form composed returns, so the two can be compared. The
// rectangle must lie within the 800 by 600 screen, as nothing is clipped here.
std::vector<Uint32> regionOf(const std::vector<Uint32>& screen, SDL_Rect rect) {
  std::vector<Uint32> pixels;
  for (int y = rect.y; y < rect.y + rect.h; y++) {
    for (int x = rect.x; x < rect.x + rect.w; x++) {
      pixels.push_back(rgb(screen[static_cast<size_t>(y * 800 + x)]));
    }
  }
  return pixels;
}

SDL_Point textureSize(SDL_Texture* texture) {
  SDL_Point size{0, 0};
  SDL_QueryTexture(texture, nullptr, nullptr, &size.x, &size.y);
  return size;
}

SDL_Point heartSize() { return textureSize(textures["RedHeart"]); }

int redPixelsAt(int x, int y) {
  const Uint32 heartRed = 0xFFFF0000;
  SDL_Point size = heartSize();
  std::vector<Uint32> screen = readScreen();
  int count = 0;
  for (int row = std::max(y, 0); row < std::min(y + size.y, 600); row++) {
    for (int col = std::max(x, 0); col < std::min(x + size.x, 800); col++) {
      if (screen[static_cast<size_t>(row * 800 + col)] == heartRed) count++;
    }
  }
  return count;
}

Layer::Layer(SDL_Texture* picture, int x, int y) : texture(picture), rect{x, y, 0, 0} {
  SDL_Point size = textureSize(picture);
  rect.w = size.x;
  rect.h = size.y;
}

// Builds the expected picture of an area: the layers are drawn over black in their order, later
// ones on top.
std::vector<Uint32> composed(SDL_Rect area, const std::vector<Layer>& layers) {
  SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_TARGET, area.w, area.h);
  SDL_Texture* previous = SDL_GetRenderTarget(renderer);
  SDL_SetRenderTarget(renderer, target);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  for (const Layer& layer : layers) {
    // Layers carry screen positions: one at (187, 325) in an area starting at (149, 324) lands at
    // (38, 1).
    SDL_Rect at{layer.rect.x - area.x, layer.rect.y - area.y, layer.rect.w, layer.rect.h};
    SDL_RenderCopy(renderer, layer.texture, nullptr, &at);
  }
  std::vector<Uint32> pixels(static_cast<size_t>(area.w * area.h));
  SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), area.w * 4);
  // The game's next pass would otherwise draw into this texture instead of its own target.
  SDL_SetRenderTarget(renderer, previous);
  SDL_DestroyTexture(target);
  for (Uint32& pixel : pixels) pixel = rgb(pixel);
  return pixels;
}

// Returns -1 for different sizes, so that a mismatch cannot pass for zero differences.
int differingPixels(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
  if (a.size() != b.size()) return -1;
  int count = 0;
  for (size_t i = 0; i < a.size(); i++) count += a[i] != b[i];
  return count;
}

std::vector<Uint32> redrawnFrame() {
  SDL_Texture* target = SDL_CreateTexture(renderer, SDL_GetWindowPixelFormat(window),
                                          SDL_TEXTUREACCESS_TARGET, 800, 600);
  SDL_Texture* previous = SDL_GetRenderTarget(renderer);
  SDL_SetRenderTarget(renderer, target);
  drawWholeList(shownList);
  std::vector<Uint32> pixels(800 * 600);
  SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), 800 * 4);
  SDL_SetRenderTarget(renderer, previous);
  SDL_DestroyTexture(target);
  // The window's format may hold no alpha, so every pixel is made opaque before comparison.
  for (Uint32& pixel : pixels) pixel |= 0xFF000000u;
  return pixels;
}

void paintDrawList() {
  for (const DrawItem& item : drawList) drawItem(item);
  drawList.clear();
  shownListValid = false;
}

// A paused device no longer consumes its channels, so even a short sound stays on its channel
// until a test looks. Ids that are not open report as stopped and are passed over.
void holdSoundsOnChannels() {
  for (SDL_AudioDeviceID id = 1; id <= 16; id++) {
    if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) SDL_PauseAudioDevice(id, 1);
  }
}

void haltSounds() {
  holdSoundsOnChannels();
  Mix_HaltChannel(-1);
}

std::vector<std::string> playingSounds() {
  std::vector<std::string> names;
  // An argument of -1 asks for the number of channels without changing it.
  int channels = Mix_AllocateChannels(-1);
  for (int channel = 0; channel < channels; channel++) {
    if (!Mix_Playing(channel)) continue;
    for (auto& [name, chunk] : soundChunks) {
      if (chunk == Mix_GetChunk(channel)) names.push_back(name);
    }
  }
  return names;
}

// Leaves out the typing sound, which drawDialogue plays whenever its byte count changes. The
// result covers one frame only if haltSounds ran just before it.
std::vector<std::string> soundsOfLastFrame() {
  std::vector<std::string> names = playingSounds();
  names.erase(std::remove(names.begin(), names.end(), "uifont"), names.end());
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
  // Without blending the copy keeps the texture's own colour and alpha; blended, translucent
  // pixels would mix with the target. The old mode is put back since the game may still draw this
  // texture.
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_SetTextureBlendMode(texture, mode);
  std::vector<Uint32> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4);
  SDL_SetRenderTarget(renderer, previous);
  SDL_DestroyTexture(target);
  return pixels;
}

// Wraps at the 470 pixels drawDialogue uses, but leaves the line breaks to the renderer. The
// caller destroys the texture.
SDL_Texture* renderBoxText(const std::string& text) {
  SDL_Surface* surface =
      TTF_RenderUTF8_Blended_Wrapped(fonts[FONT_NAME][30], text.c_str(), {255, 255, 255, 255}, 470);
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
  SDL_FreeSurface(surface);
  return texture;
}

SDL_Texture* makeSolidTexture(int w, int h, SDL_Color colour) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, colour.r, colour.g, colour.b, colour.a));
  SDL_Texture* texture = textureFromSurface(surface);
  SDL_FreeSurface(surface);
  return texture;
}

// Where char is signed, the byte 0xC3 that begins "é" would be negative and sort before "z"; as
// unsigned it is 195, after 122.
bool byteLess(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(
      a.begin(), a.end(), b.begin(), b.end(),
      [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
}

// The rates span different typewriter steps: at 6 it reveals about 8.3 bytes a frame, at 144 about
// 0.35, so some frames reveal nothing new.
const std::vector<double> TRIED_RATES = {60.0, 30.0, 75.0, 59.94, 144.0, 6.0};

std::string triedRateName(const testing::TestParamInfo<double>& param) {
  char text[32];
  std::snprintf(text, sizeof text, "Fps%g", param.param);
  std::string name = text;
  // GoogleTest does not accept a dot in a parameter name: 59.94 becomes Fps59_94, while 60 is
  // simply Fps60.
  std::replace(name.begin(), name.end(), '.', '_');
  return name;
}

bool leaksOnPurpose = false;
// LeakSanitizer asks this at exit whether to look for leaks at all.
extern "C" int __lsan_is_turned_off();
extern "C" int __lsan_is_turned_off() { return leaksOnPurpose ? 1 : 0; }

int exitCodeAsSeen(int code) {
#ifdef _WIN32
  return code;
#else
  // POSIX hands the parent only the low eight bits: -1 is seen as 255 and 256 as 0.
  return code & 0xFF;
#endif
}

TempDir::TempDir(const std::string& prefix) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  std::filesystem::path base = std::filesystem::temp_directory_path();
  // create_directory is false when the name is taken: draw another.
  do {
    // Creating the folder is itself the test for a free name, so two programs running at once
    // cannot share one. Other errors, such as a missing base folder, throw and end the loop.
    path = base / (prefix + "-" + std::to_string(random() % 1000000000));
  } while (!std::filesystem::create_directory(path));
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor, which
  // would terminate the program.
  std::filesystem::remove_all(path, ignored);
}
