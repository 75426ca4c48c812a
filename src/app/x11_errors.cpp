// X errors that must not end the game. Xlib's own handler prints an error
// and exits the process, and SDL's passes every error on to it. But SDL
// 2.26's X11 driver asks about windows the window manager owns and may
// destroy at any moment: on each move or resize of the game's window it
// looks up the window's parent (the manager's frame) and then asks where
// that frame lies; a manager that re-frames the window in between (on
// hiding and showing it, say) makes the second request fail with BadWindow,
// and the game would end there. A request about a window that is gone
// changes nothing, so that error is logged and the game plays on; every
// other error goes on to the handler before, as it did.
#include "game.h"

#ifdef KESTRUNE_X11
#include <X11/Xlib.h>

using XErrorHandlerFunction = int (*)(Display*, XErrorEvent*);

int64_t goneWindowErrors = 0;

// --- The handler before the game's: SDL's, which passes errors on to Xlib's ---
// Kept in this file alone: an Xlib type, and only the game's handler calls it.
static XErrorHandlerFunction handlerBefore = nullptr;

static int takeXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow) {
    goneWindowErrors++;
    SDL_Log("X request %d about window 0x%lx, which is gone: ignored",
            static_cast<int>(error->request_code), static_cast<unsigned long>(error->resourceid));
    return 0;
  }
  return handlerBefore(display, error);
}

// Once SDL's video has started (SDL puts its handler in then, and takes
// it out when it stops).
void catchGoneWindowErrors() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::string(driver) != "x11") return;
  // Xlib answers with its own handler when none was set: never null.
  XErrorHandlerFunction before = XSetErrorHandler(takeXError);
  if (before != takeXError) handlerBefore = before;
}
#else
int64_t goneWindowErrors = 0;
void catchGoneWindowErrors() {}
#endif
