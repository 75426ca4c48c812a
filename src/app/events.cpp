// The event intake: what enters SDL's queue, and the frame's one event taken
// from it (the battle's rules take it from there, src/battle/input.cpp);
// the window's events noted on the way, for the screen.
#include "game.h"

// The event types the game never acts on, as ranges of SDL's numbering. Set
// to be ignored, SDL's drivers leave them out of the queue, so that none of
// them uses up a frame: a mouse moved over the window would otherwise hold up
// the next key by a frame per move, and text input would add a frame to every
// letter key.
struct EventTypeRange {
  Uint32 first, last;
};
constexpr EventTypeRange IGNORED_EVENT_TYPES[] = {
    {SDL_APP_TERMINATING, SDL_LOCALECHANGED},        // mobile life cycle, locale
    {SDL_DISPLAYEVENT, SDL_DISPLAYEVENT},
    {SDL_SYSWMEVENT, SDL_SYSWMEVENT},
    {SDL_TEXTEDITING, SDL_TEXTEDITING_EXT},          // text input and editing, key maps
    {SDL_MOUSEMOTION, SDL_MOUSEWHEEL},               // motion, buttons, wheel
    // SDL makes the controller events from the raw joystick events (axes,
    // hats, buttons, devices), which have to enter the queue for that;
    // takeFrameEvent passes them over.
    {SDL_JOYBALLMOTION, SDL_JOYBALLMOTION},
    {SDL_JOYBATTERYUPDATED, SDL_JOYBATTERYUPDATED},
    {SDL_CONTROLLERDEVICEREMAPPED, SDL_CONTROLLERSENSORUPDATE},  // remaps, touchpads, sensors
    {SDL_FINGERDOWN, SDL_FINGERMOTION},
    {SDL_DOLLARGESTURE, SDL_MULTIGESTURE},
    {SDL_CLIPBOARDUPDATE, SDL_CLIPBOARDUPDATE},
    {SDL_DROPFILE, SDL_DROPCOMPLETE},                // files and text dropped on the window
    {SDL_AUDIODEVICEADDED, SDL_AUDIODEVICEREMOVED},
    {SDL_SENSORUPDATE, SDL_SENSORUPDATE},
    {SDL_RENDER_TARGETS_RESET, SDL_RENDER_DEVICE_RESET},
    {SDL_POLLSENTINEL, SDL_POLLSENTINEL},            // SDL_PollEvent's end-of-poll marker
};

// What is left for the queue: quit, keys down and up, and the window's own
// events, which SDL's renderer follows as they are queued. Ignoring a type
// also drops those already queued: the audio devices SDL found on starting.
// Text input, which SDL turns on when video starts, is turned off; it stays
// off when the window is made later.
void ignoreUnusedEventTypes() {
  for (const EventTypeRange& range : IGNORED_EVENT_TYPES) {
    for (Uint32 type = range.first; type <= range.last; type++) SDL_EventState(type, SDL_IGNORE);
  }
  SDL_StopTextInput();
}

// A quit is waiting in SDL's queue (pumped first: SIGTERM and the window's
// close button reach the queue there).
bool quitPending() {
  SDL_PumpEvents();
  return SDL_HasEvent(SDL_QUIT) == SDL_TRUE;
}

std::vector<SDL_Keycode> windowKeysPressed;

// F10 and F11 are the window's keys, not the battle's: down, up or repeated
// they never reach the battle.
static bool isWindowKey(const SDL_Event& e) {
  if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return false;
  return e.key.keysym.sym == SDLK_F10 || e.key.keysym.sym == SDLK_F11;
}

// The frame's one event, into `event`: a waiting quit before everything else,
// so that the close button and SIGTERM end the game on the next frame
// whatever is queued; otherwise the oldest event. The queue is read after one
// pump of the system's events and of the pads, so SDL's end-of-poll marker never comes
// between two events. SDL_PushEvent queues even an ignored type; such an
// event is passed over and does not use up the frame. A controller's event is
// taken as the key event it stands for; one that stands for none, every raw
// joystick event, and an arrow's release while another device still holds
// that arrow, are passed over the same way. So are the window's own events
// (noted: the next frame is drawn whole) and the window's keys, F10 and F11
// (their presses kept for the screen, windowKeysPressed): neither is the
// battle's, and a key behind them is taken on the frame it would have been
// without them.
bool takeFrameEvent() {
  SDL_PumpEvents();
  updatePads();
  if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) == 1) return true;
  SDL_Event next;
  while (SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
    if (SDL_EventState(next.type, SDL_QUERY) == SDL_IGNORE) continue;
    if (isJoystickEvent(next.type) && !padEventAsKey(next)) continue;
    if (releasesArrowStillHeld(next)) continue;
    if (next.type == SDL_WINDOWEVENT) {
      noteWindowEvent(next);
      continue;
    }
    if (isWindowKey(next)) {
      bool pressed = next.type == SDL_KEYDOWN && next.key.repeat == 0;
      if (pressed) windowKeysPressed.push_back(next.key.keysym.sym);
      continue;
    }
    event = next;
    return true;
  }
  return false;
}

// Any event of the window (shown, exposed, moved, resized, restored, moved
// to another display...) may mean its pixels were lost or are stale. The
// browser's canvas keeps its pixels through focus, visibility and resizes of
// the page: what can lose them is looked for at each frame instead
// (canvasHoldsLastFrame).
void noteWindowEvent(const SDL_Event& e) {
#ifndef __EMSCRIPTEN__
  if (e.type == SDL_WINDOWEVENT) shownListValid = false;
#else
  static_cast<void>(e);
#endif
}

// The window events still queued: those before the frame's event were noted
// when passed over. The system's events are pumped again first: one that came
// while the frame was drawn (an exposure, as a covering window goes) is seen
// by this frame, which is then sent whole, instead of leaving the stale area
// on the screen until the next.
void noteQueuedWindowEvents() {
  SDL_PumpEvents();
  SDL_Event queued[16];
  int count = SDL_PeepEvents(queued, 16, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
  for (int i = 0; i < count; i++) noteWindowEvent(queued[i]);
}
