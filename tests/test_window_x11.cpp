// The real window on an X server with a window manager (run by
// tests/window_present_xvfb.sh; skipped on other video drivers): covered
// and uncovered, hidden and shown again, minimised and restored, moved, at
// 2x and 3x and in fullscreen, at 60 and 6 frames a second, the window
// shows exactly the frame a whole redraw draws, also on the frame during
// which it was uncovered; a small part of a frame is put by the game's own
// request, a large one by SDL's update; an X error about a window that is
// gone does not end the game. The window's pixels are read back from the X
// server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"
// Last: Xlib's headers define macros (None, Status...) that gtest's use as names.
#include <SDL_syswm.h>
#include <X11/Xutil.h>

namespace {

// The frame loop for a while, at about 60 frames a second, so that the X
// server's events (exposures, the window manager's moves) come and are taken.
void playFor(int milliseconds) {
  Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(milliseconds);
  while (SDL_GetTicks64() < end) {
    runFrames(1);
    SDL_Delay(16);
  }
  takeStartupEvents();  // every window event taken, and the frames after them
  runFrames(2);
}

// The pixels of an X window (or of the root window: the screen) as the
// X server holds them, 0xFFRRGGBB, read by ImageMagick's import.
std::vector<Uint32> xPixels(const std::string& id, int w, int h) {
  std::string command = "import -window " + id + " -depth 8 rgb:-";
  std::FILE* pipe = popen(command.c_str(), "r");
  std::vector<Uint32> pixels;
  if (pipe == nullptr) return pixels;
  std::vector<unsigned char> bytes(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  size_t got = std::fread(bytes.data(), 1, bytes.size(), pipe);
  pclose(pipe);
  if (got != bytes.size()) return pixels;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    pixels.push_back(0xFF000000u | static_cast<Uint32>(bytes[i]) << 16 |
                     static_cast<Uint32>(bytes[i + 1]) << 8 | bytes[i + 2]);
  }
  return pixels;
}

std::string xWindowOf(SDL_Window* shown) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(shown, &info) != SDL_TRUE) return "0";
  return std::to_string(static_cast<unsigned long>(info.info.x11.window));
}

int differing(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
  if (a.size() != b.size()) return -1;
  int count = 0;
  for (size_t i = 0; i < a.size(); i++) count += rgb(a[i]) != rgb(b[i]);
  return count;
}

// What the X server shows of the game's window is the whole redraw of the
// last frame, enlarged to the window's size. On a loaded machine the X
// server's events (an exposure) may still be on their way: the game plays
// on a little and the window is read again, up to 3 seconds; a stale area
// that stays fails.
void expectWindowIsWholeRedraw(const char* after) {
  int w = 0, h = 0, wrong = -1;
  for (int attempt = 0; attempt < 10 && wrong != 0; attempt++) {
    if (attempt > 0) playFor(300);
    SDL_GetWindowSizeInPixels(window, &w, &h);
    std::vector<Uint32> shown = xPixels(xWindowOf(window), w, h);
    ASSERT_FALSE(shown.empty()) << after << ": the window could not be read";
    wrong = differing(shown, referenceShown(redrawnFrame(), w, h));
  }
  EXPECT_EQ(wrong, 0) << after << " at " << w << " x " << h;
}


class WindowOnX11 : public testing::TestWithParam<double> {
 protected:
  void SetUp() override {
    startGame(GetParam());
    if (std::string(SDL_GetCurrentVideoDriver()) != "x11") GTEST_SKIP() << "needs an X server";
    playFor(2600);  // the opening turn, then the menu with its text typing
  }
};

// Another window over the game's, then gone; the game's hidden and shown
// again; minimised and restored; moved, partly off the screen and back.
TEST_P(WindowOnX11, ShowsTheWholeRedrawAfterCoveringHidingMinimisingAndMoving) {
  expectWindowIsWholeRedraw("the menu");
  int x = 0, y = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_Window* cover = SDL_CreateWindow("cover", x + 100, y + 80, 500, 400, SDL_WINDOW_SHOWN);
  ASSERT_NE(cover, nullptr);
  SDL_Surface* coverSurface = SDL_GetWindowSurface(cover);
  SDL_FillRect(coverSurface, nullptr, SDL_MapRGB(coverSurface->format, 30, 200, 60));
  SDL_UpdateWindowSurface(cover);
  SDL_RaiseWindow(cover);
  playFor(500);
  SDL_DestroyWindow(cover);
  playFor(500);
  expectWindowIsWholeRedraw("covered and uncovered");

  SDL_HideWindow(window);
  playFor(400);
  SDL_ShowWindow(window);
  playFor(500);
  expectWindowIsWholeRedraw("hidden and shown");

  SDL_MinimizeWindow(window);
  playFor(400);
  EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED, 0u);
  SDL_RestoreWindow(window);
  playFor(500);
  expectWindowIsWholeRedraw("minimised and restored");

  SDL_SetWindowPosition(window, -300, -200);
  playFor(400);
  SDL_SetWindowPosition(window, x, y);
  playFor(500);
  expectWindowIsWholeRedraw("moved off the screen and back");
}

// The window's frame lies inside the desktop's usable area.
void expectWindowInsideTheDesktop(const char* after) {
  SDL_Rect usable{0, 0, 0, 0};
  SDL_GetDisplayUsableBounds(0, &usable);
  int x = 0, y = 0, w = 0, h = 0, top = 0, left = 0, bottom = 0, right = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &w, &h);
  SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right);
  EXPECT_GE(x - left, usable.x) << after;
  EXPECT_GE(y - top, usable.y) << after;
  EXPECT_LE(x + w + right, usable.x + usable.w) << after;
  EXPECT_LE(y + h + bottom, usable.y + usable.h) << after;
}

// F10 steps the window through the sizes that fit the desktop (1x, 1.5x,
// 2x, 3x where they fit, the largest 4:3 size that fits), each inside the
// desktop and showing the picture at that size, then back to 1x; F11: the
// screen is the picture at the largest 4:3 size that fits, centred on black,
// as the reference scaling shows it; F11 again: the window as it was.
TEST_P(WindowOnX11, StepsWithF10AndFillsTheScreenWithF11) {
  std::vector<SDL_Point> steps = windowSteps(windowRoom());
  ASSERT_GE(steps.size(), 2u) << "the screen has room for more than 1x";
  for (size_t i = 1; i <= steps.size(); i++) {
    SDL_Point step = steps[i % steps.size()];
    pushKeyDown(SDLK_F10);
    playFor(800);
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window, &w, &h);
    EXPECT_EQ(w, step.x) << "F10 number " << i;
    EXPECT_EQ(h, step.y) << "F10 number " << i;
    std::string after = "F10 to " + std::to_string(step.x) + " x " + std::to_string(step.y);
    expectWindowInsideTheDesktop(after.c_str());
    expectWindowIsWholeRedraw(after.c_str());
  }
  EXPECT_EQ(SDL_GetRenderTarget(renderer), nullptr) << "1x: straight into the framebuffer";

  pushKeyDown(SDLK_F10);  // the window at the first step above 1x
  playFor(800);
  SDL_Rect screen{0, 0, 0, 0};
  SDL_GetDisplayBounds(0, &screen);
  pushKeyDown(SDLK_F11);
  playFor(1000);
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window, &w, &h);
  EXPECT_EQ(w, screen.w);
  EXPECT_EQ(h, screen.h);
  std::vector<Uint32> desktop = xPixels("root", screen.w, screen.h);
  ASSERT_FALSE(desktop.empty());
  EXPECT_EQ(differing(desktop, referenceShown(redrawnFrame(), screen.w, screen.h)), 0)
      << "F11: the screen is the picture at the largest 4:3 size, centred on black";

  pushKeyDown(SDLK_F11);
  playFor(1000);
  SDL_GetWindowSizeInPixels(window, &w, &h);
  EXPECT_EQ(w, steps[1].x);
  EXPECT_EQ(h, steps[1].y);
  expectWindowIsWholeRedraw("F11 again: the window as it was");
}

// The window manager sizes the window (as a player dragging its edge,
// here xdotool's request), to odd sizes, smaller and larger than the
// picture, and maximises it: the picture refits, with no stale pixel.
TEST_P(WindowOnX11, RefitsWhenTheWindowManagerSizesIt) {
  SDL_Point room = windowRoom();
  const SDL_Point sizes[] = {{1001, 701}, {640, 480}, {room.x - 1, room.y - 3}, {1203, 601}, {333, 555}};
  std::string id = xWindowOf(window);
  for (SDL_Point size : sizes) {
    size.x = std::min(size.x, room.x);
    size.y = std::min(size.y, room.y);
    std::string command = "xdotool windowsize " + id + " " + std::to_string(size.x) + " " +
                          std::to_string(size.y);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    playFor(500);
    SDL_Rect usable{0, 0, 0, 0};
    SDL_GetDisplayUsableBounds(0, &usable);
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right);
    SDL_SetWindowPosition(window, usable.x + left, usable.y + top);  // all of it on the screen
    playFor(500);
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window, &w, &h);
    EXPECT_EQ(w, size.x);
    EXPECT_EQ(h, size.y);
    std::string after = "sized to " + std::to_string(size.x) + " x " + std::to_string(size.y);
    expectWindowIsWholeRedraw(after.c_str());
  }
  SDL_MaximizeWindow(window);
  playFor(1000);
  EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED, 0u);
  expectWindowIsWholeRedraw("maximised");
  SDL_RestoreWindow(window);
  playFor(800);
  expectWindowIsWholeRedraw("restored");
}

// Whether the X server can share memory with the game (its MIT-SHM extension).
bool serverSharesMemory(Display* display) {
  int opcode = 0, event = 0, error = 0;
  return XQueryExtension(display, "MIT-SHM", &opcode, &event, &error) == True;
}

// A part of the framebuffer sent as a frame sends it: where the X server
// shares memory, the game puts it from its own segment (up to 512 KiB; the
// whole window's by SDL's update); elsewhere a small one by the game's plain
// request, a large one by SDL's update. Either way the window shows those pixels. Parts sent one after
// another with nothing read back in between fill the segment up, and the
// game waits for the server before filling it again: the window then shows
// the last part sent.
TEST(PartsOnX11, PutByTheGameFromSharedMemoryOrSmallOnesByARequest) {
  startGame(60);
  if (std::string(SDL_GetCurrentVideoDriver()) != "x11") GTEST_SKIP() << "needs an X server";
  playFor(2600);
  expectWindowIsWholeRedraw("the menu");
  SDL_Surface* framebuffer = SDL_GetWindowSurface(window);
  ASSERT_EQ(framebuffer, shownSurface);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_EQ(SDL_GetWindowWMInfo(window, &info), SDL_TRUE);
  bool shared = serverSharesMemory(info.info.x11.display);
  struct Case {
    const char* name;
    SDL_Rect part;
    bool small;   // put by the game's plain request without shared memory
    bool shared;  // put from the game's segment where the server shares memory
  };
  const Case cases[] = {{"the attack cursor's size", {300, 310, 19, 128}, true, true},
                        {"100 x 100", {20, 20, 100, 100}, true, true},
                        {"the enemy's size", {325, 70, 150, 150}, false, true},
                        {"400 x 300", {0, 0, 400, 300}, false, true},
                        {"the whole window", {0, 0, 800, 600}, false, false}};
  SDL_SetClipRect(framebuffer, nullptr);  // the renderer leaves its last clip on the surface
  auto expectShown = [&](const SDL_Rect& part, Uint8 green, const char* name) {
    std::vector<Uint32> shown = xPixels(xWindowOf(window), 800, 600);
    ASSERT_FALSE(shown.empty());
    int wrong = 0;
    for (int y = part.y; y < part.y + part.h; y++) {
      for (int x = part.x; x < part.x + part.w; x++) {
        wrong += rgb(shown[static_cast<size_t>(y * 800 + x)]) != (Uint32{green} << 8 | 90u);
      }
    }
    EXPECT_EQ(wrong, 0) << name << ": pixels the window does not show";
  };
  Uint8 green = 40;
  for (const Case& c : cases) {
    green = static_cast<Uint8>(green + 50);
    SDL_FillRect(framebuffer, &c.part, SDL_MapRGB(framebuffer->format, 0, green, 90));
    int64_t put = rectsPutByX11, fromSegment = rectsSharedWithX11;
    ASSERT_TRUE(sendPicture({c.part}, false)) << c.name;
    XSync(info.info.x11.display, False);  // the X server has taken the request
    EXPECT_EQ(rectsPutByX11 > put, shared ? c.shared : c.small) << c.name;
    EXPECT_EQ(rectsSharedWithX11 > fromSegment, shared && c.shared) << c.name;
    expectShown(c.part, green, c.name);
  }
  // 12 parts of 480 000 bytes: the 1 MiB segment is filled up five times.
  const SDL_Rect large = cases[3].part;
  int64_t waits = segmentWaits;
  for (int i = 0; i < 12; i++) {
    green = static_cast<Uint8>(green + 7);
    SDL_FillRect(framebuffer, &large, SDL_MapRGB(framebuffer->format, 0, green, 90));
    ASSERT_TRUE(sendPicture({large}, false)) << "part " << i;
  }
  XSync(info.info.x11.display, False);
  if (shared) {
    EXPECT_GE(segmentWaits, waits + 5) << "the segment filled again without a wait";
  }
  expectShown(large, green, "the last of twelve parts sent one after another");
  forgetShownFrame();  // the battle's next frame is sent whole again
  playFor(100);
  expectWindowIsWholeRedraw("after the parts");
}

// Whether an exposure of the window has reached the game's X connection
// (Xlib's queue, which SDL reads only when it pumps): waited for up to 3
// seconds, and left in the queue.
bool exposureWaits(Display* display, Window shown) {
  for (int attempt = 0; attempt < 300; attempt++) {
    XSync(display, False);  // what the server has sent, into Xlib's queue
    XEvent exposure;
    if (XCheckTypedWindowEvent(display, shown, Expose, &exposure)) {
      XPutBackEvent(display, &exposure);
      return true;
    }
    SDL_Delay(10);
  }
  return false;
}

// A covering window that goes while a frame is made: its exposure of the
// game's window arrives after the frame took its event and before the frame
// is sent. The frame looks for window events once more just before it
// decides how to send, so that very frame goes whole and the uncovered area
// never shows the cover.
TEST(LateExposureOnX11, AWindowUncoveredDuringAFrameIsSentWholeByThatFrame) {
  startGame(60);
  if (std::string(SDL_GetCurrentVideoDriver()) != "x11") GTEST_SKIP() << "needs an X server";
  playFor(2600);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_EQ(SDL_GetWindowWMInfo(window, &info), SDL_TRUE);
  Display* other = XOpenDisplay(nullptr);  // the cover's own client
  ASSERT_NE(other, nullptr);
  int x = 0, y = 0;
  SDL_GetWindowPosition(window, &x, &y);
  // Left alone by the window manager, the cover goes the moment it is destroyed.
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = 0x1EC83Cu;  // green, which the game never draws
  Window cover = XCreateWindow(other, DefaultRootWindow(other), x + 100, y + 80, 500, 400, 0,
                               CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(other, cover);
  XSync(other, False);
  playFor(500);
  ASSERT_TRUE(shownListValid) << "the frames under the cover went as changed rectangles";
  int64_t whole = wholeFramesSent;

  // The frame, step by step: its event (none), then the cover goes.
  ASSERT_FALSE(takeFrameEvent());
  XDestroyWindow(other, cover);
  XSync(other, False);
  ASSERT_TRUE(exposureWaits(info.info.x11.display, info.info.x11.window));
  drawFrame();
  presentFrame();
  EXPECT_EQ(wholeFramesSent, whole + 1) << "the frame the exposure came in went whole";
  XSync(info.info.x11.display, False);
  std::vector<Uint32> shown = xPixels(xWindowOf(window), 800, 600);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(differing(shown, redrawnFrame()), 0) << "pixels the window shows stale after the frame";
  XCloseDisplay(other);
  playFor(100);
}

// A window manager may destroy its frame around the game's window between
// two of SDL's requests about it; the request about the gone window fails.
// That error is logged and the game plays on; any other X error still ends
// the game as Xlib's own handler does.
TEST(XErrorsOnX11, ARequestAboutAGoneWindowIsLoggedAndTheGamePlaysOn) {
  startGame(60);
  if (std::string(SDL_GetCurrentVideoDriver()) != "x11") GTEST_SKIP() << "needs an X server";
  playFor(1000);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_EQ(SDL_GetWindowWMInfo(window, &info), SDL_TRUE);
  Display* display = info.info.x11.display;
  Window root = DefaultRootWindow(display);
  Window gone = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(display, gone);
  XSync(display, False);
  int64_t before = goneWindowErrors;
  int x = 0, y = 0;
  Window child = 0;
  EXPECT_FALSE(XTranslateCoordinates(display, gone, root, 0, 0, &x, &y, &child));
  XSync(display, False);
  EXPECT_EQ(goneWindowErrors, before + 1);
  char line[96];
  std::snprintf(line, sizeof line, "X request 40 about window 0x%lx, which is gone: ignored",
                static_cast<unsigned long>(gone));
  EXPECT_NE(std::find(logLines.begin(), logLines.end(), line), logLines.end()) << line;
  playFor(300);
  expectWindowIsWholeRedraw("after the error");

  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a game of its own, on its own connection
  EXPECT_EXIT(
      {
        startGame(60);
        leaksOnPurpose = true;  // Xlib's handler exits in the middle of the game
        SDL_GetWindowWMInfo(window, &info);
        XFreePixmap(info.info.x11.display, gone);  // BadPixmap
        XSync(info.info.x11.display, False);
      },
      testing::ExitedWithCode(1), "X Error of failed request:  BadPixmap");
}

// The window's pixels as the X server holds them, each as a pixel of the
// window's format (its red, green and blue bits), read on the game's own
// connection, so after every request the game has sent.
std::vector<Uint32> xWindowPixels(int w, int h) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return {};
  XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, 0, 0,
                            static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (image == nullptr) return {};
  Uint32 mask = static_cast<Uint32>(image->red_mask | image->green_mask | image->blue_mask);
  std::vector<Uint32> pixels;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) pixels.push_back(static_cast<Uint32>(XGetPixel(image, x, y)) & mask);
  }
  XDestroyImage(image);
  return pixels;
}

// 0xAARRGGBB pixels as pixels of the window's format, red, green and blue bits only.
std::vector<Uint32> inWindowFormat(const std::vector<Uint32>& pixels) {
  SDL_PixelFormat* format = SDL_AllocFormat(SDL_GetWindowPixelFormat(window));
  Uint32 mask = format->Rmask | format->Gmask | format->Bmask;
  std::vector<Uint32> mapped;
  for (Uint32 p : pixels) {
    mapped.push_back(SDL_MapRGB(format, static_cast<Uint8>(p >> 16), static_cast<Uint8>(p >> 8),
                                static_cast<Uint8>(p)) & mask);
  }
  SDL_FreeFormat(format);
  return mapped;
}

// The frames that follow, each checked once sent: what the X server shows
// of the window is the whole redraw of the frame as the window's size
// shows it. Returns the frames that differed; `firstWrong` receives the
// number of wrong pixels of the first of them.
int checkedFrames(int count, int w, int h, int& firstWrong) {
  int wrongFrames = 0;
  for (int i = 0; i < count; i++) {
    runFrames(1);
    int wrong = differingPixels(xWindowPixels(w, h), inWindowFormat(referenceShown(redrawnFrame(), w, h)));
    if (wrong != 0 && wrongFrames++ == 0) firstWrong = wrong;
  }
  return wrongFrames;
}

// A battle played while every frame is checked: the opening turn with the
// heart moved, the commands, an attack with the cursor stopped, the enemy's
// turn after it. Each step is a key pressed (or held) and frames after it.
struct ScriptStep {
  Uint32 type;
  SDL_Keycode key;
  int frames;
};
const ScriptStep CHECKED_BATTLE[] = {
    {SDL_KEYDOWN, LEFT, 20},  {SDL_KEYUP, LEFT, 5},     {SDL_KEYDOWN, UP, 15},
    {SDL_KEYUP, UP, 90},      {SDL_KEYDOWN, RIGHT, 8},  {SDL_KEYDOWN, RIGHT, 8},
    {SDL_KEYDOWN, LEFT, 8},   {SDL_KEYDOWN, LEFT, 8},   {SDL_KEYDOWN, ENTER, 6},
    {SDL_KEYDOWN, ENTER, 25}, {SDL_KEYDOWN, ENTER, 75}, {SDL_KEYDOWN, DOWN, 20},
    {SDL_KEYUP, DOWN, 5},
};

// The window's drawing area as its size in pixels, once SDL has taken the
// X server's word for it: the game plays (about 60 frames a second) until
// the window is w x h, at most 5 seconds, and every event is taken.
// Whether the X server itself has the window mapped at w x h and wholly on
// its screen. SDL takes a fullscreen window's size as soon as it asks for it,
// before the window manager has answered (on a loaded machine that took more
// than the frames waited); reading back a window partly off the screen is an
// X error (BadMatch) that ends the program.
bool xServerShowsWindowAt(int w, int h) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return false;
  Display* display = info.info.x11.display;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) return false;
  int x = 0, y = 0;
  ::Window child;
  XTranslateCoordinates(display, info.info.x11.window, attributes.root, 0, 0, &x, &y, &child);
  return attributes.map_state == IsViewable && attributes.width == w && attributes.height == h &&
         x >= 0 && y >= 0 && x + w <= WidthOfScreen(attributes.screen) &&
         y + h <= HeightOfScreen(attributes.screen);
}

bool settleAt(int w, int h) {
  for (int i = 0; i < 300; i++) {
    int shownW = 0, shownH = 0;
    SDL_GetWindowSizeInPixels(window, &shownW, &shownH);
    if (shownW == w && shownH == h && queuedEvents() == 0 && i > 20 && xServerShowsWindowAt(w, h))
      return true;
    runFrames(1);
    SDL_Delay(16);
  }
  return false;
}

// The checked battle on a drawing area of w x h: the game plays on and the
// window shows the whole redraw of what fits, on every frame.
void expectCheckedBattleAt(int w, int h) {
  ASSERT_TRUE(settleAt(w, h)) << "the window did not become " << w << " x " << h;
  int firstWrong = 0, wrongFrames = 0;
  for (const ScriptStep& step : CHECKED_BATTLE) {
    if (step.type == SDL_KEYDOWN) pushKeyDown(step.key);
    if (step.type == SDL_KEYUP) pushKeyUp(step.key);
    wrongFrames += checkedFrames(step.frames, w, h, firstWrong);
  }
  EXPECT_EQ(wrongFrames, 0) << w << " x " << h << ": frames not as the whole redraw (the first by "
                            << firstWrong << " pixels)";
  int shownW = 0, shownH = 0;
  SDL_GetWindowSizeInPixels(window, &shownW, &shownH);
  EXPECT_EQ(shownW, w);
  EXPECT_EQ(shownH, h);
}

// Every frame of a battle at 1x, at each rate, as the game sends its parts
// (from its shared memory where the X server has it, else by plain
// requests and SDL's update): the checked battle with its steps timed as at
// 60 frames a second (the menu's text typing after the opening turn, the
// heart, the commands, the attack bar, the enemy's turn), then the game-over
// message typing itself out. After each frame the X server shows exactly its
// whole redraw.
class EveryFrameOnX11 : public testing::TestWithParam<double> {};

TEST_P(EveryFrameOnX11, ShowsTheWholeRedrawOfEachFrameOfABattle) {
  double fps = GetParam();
  startGame(fps);
  if (std::string(SDL_GetCurrentVideoDriver()) != "x11") GTEST_SKIP() << "needs an X server";
  ASSERT_TRUE(settleAt(800, 600));
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_EQ(SDL_GetWindowWMInfo(window, &info), SDL_TRUE);
  int64_t put = rectsPutByX11, fromSegment = rectsSharedWithX11, sent = framesSent;
  auto framesAt = [&](int framesAt60) { return std::max(1, static_cast<int>(framesAt60 * fps / 60.0)); };
  int firstWrong = 0, wrongFrames = 0;
  for (const ScriptStep& step : CHECKED_BATTLE) {
    if (step.type == SDL_KEYDOWN) pushKeyDown(step.key);
    if (step.type == SDL_KEYUP) pushKeyUp(step.key);
    wrongFrames += checkedFrames(framesAt(step.frames), 800, 600, firstWrong);
  }
  hp = 0.0;
  wrongFrames += checkedFrames(framesAt(200), 800, 600, firstWrong);  // the message, typed
  EXPECT_EQ(phase, PHASE_GAME_OVER);
  EXPECT_EQ(wrongFrames, 0) << "frames not as the whole redraw (the first by " << firstWrong
                            << " pixels)";
  EXPECT_GT(framesSent - sent, framesAt(100));
  EXPECT_GT(rectsPutByX11, put);
  EXPECT_EQ(rectsSharedWithX11 > fromSegment, serverSharesMemory(info.info.x11.display));
}

INSTANTIATE_TEST_SUITE_P(Rates, EveryFrameOnX11, testing::Values(60.0, 30.0, 144.0, 6.0),
                         triedRateName);

// Outputs smaller than the picture, at it, and just past it.
const SDL_Point DRAWING_AREAS[] = {{1, 1},     {320, 240}, {480, 320}, {600, 450}, {720, 576},
                                   {780, 580}, {799, 599}, {800, 600}, {801, 601}};

// The window sized from outside the game (xdotool, as a window manager or
// a script would) to each drawing area, on a screen it fits: the window
// manager, if any, may move it; it is put back where all of it shows.
TEST(DrawingAreaOnX11, WindowSizedFromOutside) {
  for (SDL_Point area : DRAWING_AREAS) {
    startGame(60);
    if (std::string(SDL_GetCurrentVideoDriver()) != "x11") GTEST_SKIP() << "needs an X server";
    std::string id = xWindowOf(window);
    std::string command = "xdotool windowsize " + id + " " + std::to_string(area.x) + " " +
                          std::to_string(area.y) + " windowmove " + id + " 40 40";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    expectCheckedBattleAt(area.x, area.y);
  }
}

// F11 on a screen as small as the drawing area (the script starts the X
// server at that size): the fullscreen window is the screen.
TEST(DrawingAreaOnX11, FullscreenOnTheScreen) {
  startGame(60);
  if (std::string(SDL_GetCurrentVideoDriver()) != "x11") GTEST_SKIP() << "needs an X server";
  SDL_Rect screen{0, 0, 0, 0};
  SDL_GetDisplayBounds(0, &screen);
  runFrames(5);
  pushKeyDown(SDLK_F11);
  expectCheckedBattleAt(screen.w, screen.h);
}

// What came into SDL's queue, seen as it comes (an event watch): the
// window events after F10 or F11 was pressed, and the frame on which the
// first Return press came.
struct Arrivals {
  bool windowKeyCame = false;
  int windowEvents = 0;
  int windowEventsBeforeReturn = -1;
  int64_t returnFrame = -1;
};
Arrivals arrivals;

int noteArrival(void*, SDL_Event* e) {
  SDL_Keycode key = e->type == SDL_KEYDOWN ? e->key.keysym.sym : SDLK_UNKNOWN;
  if (key == SDLK_F10 || key == SDLK_F11) arrivals.windowKeyCame = true;
  if (e->type == SDL_WINDOWEVENT && arrivals.windowKeyCame) arrivals.windowEvents++;
  if (key == SDLK_RETURN && arrivals.returnFrame < 0) {
    arrivals.returnFrame = frameCount;
    arrivals.windowEventsBeforeReturn = arrivals.windowEvents;
  }
  return 0;
}

void typeOnX(const char* key) {
  std::string command = std::string("xdotool key ") + key;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

class KeysOnX11 : public testing::TestWithParam<double> {};

// Real key presses through the X server, while the attack cursor runs:
// F11 (or F10), taken on a frame; the window manager's answer (the window's
// events of the resize) still on its way when Return is pressed; Return
// stops the cursor on the frame it came on, behind those events.
TEST_P(KeysOnX11, ReturnAfterF10OrF11IsTakenOnTheFrameItCame) {
  for (const char* key : {"F11", "F10"}) {
    startGame(GetParam());
    if (std::string(SDL_GetCurrentVideoDriver()) != "x11") GTEST_SKIP() << "needs an X server";
    playFor(400);
    runUntilFrame(static_cast<int64_t>(2.0 * GetParam()) + 2);
    takeStartupEvents();
    ASSERT_EQ(phase, PHASE_PLAYER);
    pressKey(ENTER);  // FIGHT's target label
    pressKey(ENTER);  // the attack cursor runs
    arrivals = Arrivals{};
    SDL_AddEventWatch(noteArrival, nullptr);
    typeOnX(key);
    SDL_Delay(200);
    runFrames(1);  // takes the key: the window changes
    SDL_Delay(600);  // the X server and the window manager answer, queued behind it
    typeOnX("Return");
    SDL_Delay(200);
    for (int i = 0; i < 10 && !attackLocked; i++) runFrames(1);
    SDL_DelEventWatch(noteArrival, nullptr);
    ASSERT_TRUE(attackLocked) << key << ": Return never stopped the cursor";
    EXPECT_GT(arrivals.windowEventsBeforeReturn, 0) << key << ": no window event came before Return";
    EXPECT_EQ(attackLockFrame, arrivals.returnFrame) << key << ": Return taken later than it came";
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, KeysOnX11, testing::Values(60.0, 13.0, 6.0), triedRateName);

// The game's own rate and the slow end, where a frame's changes pile up.
INSTANTIATE_TEST_SUITE_P(Rates, WindowOnX11, testing::Values(60.0, 6.0),
                         triedRateName);

}  // namespace
