// F10, F11 and the window's own events are not the battle's: they use up no
// frame's one event, so a key queued behind them (or arriving while the
// window's events of a resize come in) is taken on the frame it would have
// been without them, and the battle goes on exactly as without them, at 60,
// 13 and 6 frames a second. Headless, with SDL's dummy driver, whose
// resizes queue their window events at once; tests/window_screens_xvfb.sh
// tries the same with a window manager's events on a real X server.
#include <gtest/gtest.h>

#include <vector>

#include "harness.h"

namespace {

SDL_Event keyEvent(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  e.key.windowID = SDL_GetWindowID(window);
  return e;
}

SDL_Event windowEvent(Uint8 which) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = which;
  e.window.windowID = SDL_GetWindowID(window);
  return e;
}

struct Case {
  const char* name;
  std::vector<SDL_Event> (*events)();  // queued on the frame before the Enter
  bool enterWithThem;                  // Enter queued behind them on the same frame
};

std::vector<SDL_Event> none() { return {}; }
std::vector<SDL_Event> f10() { return {keyEvent(SDL_KEYDOWN, SDLK_F10), keyEvent(SDL_KEYUP, SDLK_F10)}; }
std::vector<SDL_Event> f11() { return {keyEvent(SDL_KEYDOWN, SDLK_F11), keyEvent(SDL_KEYUP, SDLK_F11)}; }
std::vector<SDL_Event> f11Twice() {
  return {keyEvent(SDL_KEYDOWN, SDLK_F11), keyEvent(SDL_KEYUP, SDLK_F11),
          keyEvent(SDL_KEYDOWN, SDLK_F11), keyEvent(SDL_KEYUP, SDLK_F11)};
}
std::vector<SDL_Event> f10Held() {
  return {keyEvent(SDL_KEYDOWN, SDLK_F10), keyEvent(SDL_KEYDOWN, SDLK_F10, 1),
          keyEvent(SDL_KEYDOWN, SDLK_F10, 1), keyEvent(SDL_KEYUP, SDLK_F10)};
}
std::vector<SDL_Event> windowEvents() {
  return {windowEvent(SDL_WINDOWEVENT_EXPOSED), windowEvent(SDL_WINDOWEVENT_MOVED),
          windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)};
}

const Case CASES[] = {
    {"F10", f10, false},          {"F10WithTheKey", f10, true},
    {"F11", f11, false},          {"F11WithTheKey", f11, true},
    {"F11Twice", f11Twice, false}, {"F10HeldWithTheKey", f10Held, true},
    {"WindowEvents", windowEvents, true},
};

struct Lock {
  int64_t frame;  // the frame the Enter that stops the attack cursor was taken on
  double cursorX;
  int menuChoice;
  int64_t nextKeyFrame;  // and the frame that took an arrow pressed after it
};

// The attack bar started; the case's events queued on a frame, the Enter
// that stops the cursor on the next frame (or behind them); then the
// frames until it is taken.
Lock lockAfter(double fps, const Case& c) {
  startPlayerTurn(fps);
  pressKey(ENTER);  // FIGHT's target label
  pressKey(ENTER);  // the attack bar runs
  runFrames(1);
  for (SDL_Event e : c.events()) SDL_PushEvent(&e);
  if (!c.enterWithThem) runFrames(1);
  pushKeyDown(ENTER);
  for (int i = 0; i < 12 && !attackLocked; i++) runFrames(1);
  Lock lock{attackLocked ? attackLockFrame : -1, targetCursorX, menuChoice, -1};
  pushKeyDown(RIGHT);  // nothing for the attack bar: taken and passed over
  int64_t before = frameCount;
  for (int i = 0; i < 12 && queuedEvents() > 0; i++) runFrames(1);
  lock.nextKeyFrame = queuedEvents() == 0 ? frameCount - before : -1;
  return lock;
}

class ScreenKeys : public testing::TestWithParam<double> {};

TEST_P(ScreenKeys, UseNoFrameAndLeaveTheBattleAlone) {
  double fps = GetParam();
  for (const Case& c : CASES) {
    Case without{c.name, none, c.enterWithThem};
    Lock expected = lockAfter(fps, without);
    ASSERT_GE(expected.frame, 0) << "the cursor was not stopped";
    Lock got = lockAfter(fps, c);
    EXPECT_EQ(got.frame, expected.frame) << c.name << ": the Enter taken later";
    EXPECT_EQ(got.cursorX, expected.cursorX) << c.name << ": the cursor stopped elsewhere";
    EXPECT_EQ(got.nextKeyFrame, expected.nextKeyFrame) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, ScreenKeys, testing::Values(60.0, 13.0, 6.0), triedRateName);

// In the menu the same: an arrow behind F11's press and release moves the
// choice on the frame it would have without them, with its sound, and so
// does the arrow after it, behind the window events of the fullscreen.
TEST(ScreenKeysInTheMenu, AnArrowBehindF11IsTakenAtOnce) {
  startPlayerTurn(13);
  pushKeyDown(SDLK_F11);
  pushKeyUp(SDLK_F11);
  pushKeyDown(RIGHT);
  haltSounds();
  runFrames(1);
  EXPECT_EQ(menuChoice, CHOICE_ACT);
  EXPECT_EQ(soundsOfLastFrame(), std::vector<std::string>{"menumove"});
  // The fullscreen's own window events came in behind the arrow; the next
  // arrow, behind them, is taken on the next frame all the same. (Built for
  // Windows, SDL's dummy driver leaves a fullscreen window as it was and
  // sends none: an exposure stands in for them there.)
  if (queuedEvents() == 0) {
    SDL_Event exposed = windowEvent(SDL_WINDOWEVENT_EXPOSED);
    SDL_PushEvent(&exposed);
  }
  pushKeyDown(LEFT);
  runFrames(1);
  EXPECT_EQ(menuChoice, CHOICE_FIGHT);
  EXPECT_EQ(queuedEvents(), 0);
}

}  // namespace
