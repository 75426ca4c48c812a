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
#include <string>
#include <vector>

#include "harness.h"
// Last: Xlib's headers define macros (None, Status...) that gtest's use as names.
#include <SDL_syswm.h>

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

// The last frame drawn whole, in the window's pixel format, read back: what
// the window must show at 1x.
std::vector<Uint32> wholeRedraw() {
  SDL_Texture* target = SDL_CreateTexture(renderer, SDL_GetWindowPixelFormat(window),
                                          SDL_TEXTUREACCESS_TARGET, 800, 600);
  SDL_SetRenderTarget(renderer, target);
  drawWholeList(shownList);
  std::vector<Uint32> pixels(800 * 600);
  SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), 800 * 4);
  SDL_SetRenderTarget(renderer, nullptr);
  SDL_DestroyTexture(target);
  for (Uint32& pixel : pixels) pixel |= 0xFF000000u;
  return pixels;
}

// The 800 x 600 frame as an output of w x h shows it.
std::vector<Uint32> enlarged(const std::vector<Uint32>& frame, int w, int h) {
  int k = pictureScaleIn({w, h});
  int left = (w - 800 * k) / 2, top = (h - 600 * k) / 2;
  std::vector<Uint32> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0xFF000000u);
  for (int y = top; y < top + 600 * k; y++) {
    for (int x = left; x < left + 800 * k; x++) {
      pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
          frame[static_cast<size_t>((y - top) / k * 800 + (x - left) / k)];
    }
  }
  return pixels;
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
    wrong = differing(shown, enlarged(wholeRedraw(), w, h));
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

// F10 twice: 2x, then 3x on a screen they fit, re-centred; F11: fullscreen
// at the largest multiple, centred on black bars; F11 again: back to the
// 3x window; F10: 1x.
TEST_P(WindowOnX11, ScalesExactlyWithF10AndF11) {
  SDL_Rect screen{0, 0, 0, 0};
  SDL_GetDisplayBounds(0, &screen);
  ASSERT_GE(screen.w, 2400) << "the test wants a screen for 3x";
  ASSERT_GE(screen.h, 1800);
  for (int scale : {2, 3}) {
    pushKeyDown(SDLK_F10);
    playFor(800);
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window, &w, &h);
    EXPECT_EQ(w, 800 * scale);
    EXPECT_EQ(h, 600 * scale);
    expectWindowIsWholeRedraw(scale == 2 ? "F10: 2x" : "F10 again: 3x");
  }

  pushKeyDown(SDLK_F11);
  playFor(1000);
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window, &w, &h);
  EXPECT_EQ(w, screen.w);
  EXPECT_EQ(h, screen.h);
  std::vector<Uint32> desktop = xPixels("root", screen.w, screen.h);
  ASSERT_FALSE(desktop.empty());
  EXPECT_EQ(differing(desktop, enlarged(wholeRedraw(), screen.w, screen.h)), 0)
      << "F11: the screen is the picture at " << pictureScaleIn({screen.w, screen.h})
      << "x, centred on black";

  pushKeyDown(SDLK_F11);
  playFor(1000);
  SDL_GetWindowSizeInPixels(window, &w, &h);
  EXPECT_EQ(w, 2400);
  EXPECT_EQ(h, 1800);
  expectWindowIsWholeRedraw("F11 again: the 3x window");

  pushKeyDown(SDLK_F10);
  playFor(800);
  SDL_GetWindowSizeInPixels(window, &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  EXPECT_EQ(SDL_GetRenderTarget(renderer), nullptr);
  expectWindowIsWholeRedraw("F10 past 3x: 1x, straight into the framebuffer");
}

// A part of the framebuffer sent as a frame sends it: a small one by the
// game's own request, a large one by SDL's update (the X server then copies
// nothing through the socket); either way the window shows those pixels.
TEST(PartsOnX11, SmallOnesArePutByTheGameAndLargeOnesBySdl) {
  startGame(60);
  if (std::string(SDL_GetCurrentVideoDriver()) != "x11") GTEST_SKIP() << "needs an X server";
  playFor(2600);
  expectWindowIsWholeRedraw("the menu");
  SDL_Surface* framebuffer = SDL_GetWindowSurface(window);
  ASSERT_EQ(framebuffer, shownSurface);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_EQ(SDL_GetWindowWMInfo(window, &info), SDL_TRUE);
  struct Case {
    const char* name;
    SDL_Rect part;
    bool putByTheGame;
  };
  const Case cases[] = {{"the attack cursor's size", {300, 310, 19, 128}, true},
                        {"100 x 100", {20, 20, 100, 100}, true},
                        {"the enemy's size", {325, 70, 150, 150}, false},
                        {"400 x 300", {0, 0, 400, 300}, false}};
  SDL_SetClipRect(framebuffer, nullptr);  // the renderer leaves its last clip on the surface
  Uint8 green = 40;
  for (const Case& c : cases) {
    green = static_cast<Uint8>(green + 50);
    SDL_FillRect(framebuffer, &c.part, SDL_MapRGB(framebuffer->format, 0, green, 90));
    int64_t before = rectsPutByX11;
    ASSERT_TRUE(sendPicture({c.part}, false)) << c.name;
    XSync(info.info.x11.display, False);  // the X server has taken the request
    EXPECT_EQ(rectsPutByX11 > before, c.putByTheGame) << c.name;
    std::vector<Uint32> shown = xPixels(xWindowOf(window), 800, 600);
    ASSERT_FALSE(shown.empty());
    int wrong = 0;
    for (int y = c.part.y; y < c.part.y + c.part.h; y++) {
      for (int x = c.part.x; x < c.part.x + c.part.w; x++) {
        wrong += rgb(shown[static_cast<size_t>(y * 800 + x)]) != (Uint32{green} << 8 | 90u);
      }
    }
    EXPECT_EQ(wrong, 0) << c.name << ": pixels the window does not show";
  }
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
  EXPECT_EQ(differing(shown, wholeRedraw()), 0) << "pixels the window shows stale after the frame";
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

// The game's own rate and the slow end, where a frame's changes pile up.
INSTANTIATE_TEST_SUITE_P(Rates, WindowOnX11, testing::Values(60.0, 6.0),
                         triedRateName);

}  // namespace
