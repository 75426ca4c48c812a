// The devices the game draws and plays on (the window, its renderer, the
// audio device's state) and the exits for a fatal SDL error. Start-up opens
// the window and its renderer here, and the audio device itself; the
// registry, the drawing routines and the controllers use them; every file
// that can fail at start-up exits through here.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game.h"

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
bool audioDeviceOpen = true;

const char* const WINDOW_TITLE = "Kestrune 设计者：Quillon 开发者：Harrow17";
constexpr int WINDOW_W = 800;
constexpr int WINDOW_H = 600;

// SDL's error text on standard output, as SDL words it, then the exit code.
void fatalSdlError(int code) {
  std::string text = SDL_GetError();
  std::printf("%s", text.c_str());
  std::fflush(stdout);
  showStartupErrorBox(text);
  std::exit(code);
}

// SDL's error text on standard output as above; then one line on standard
// error with the step and the file, which SDL's text does not always name
// (a damaged sound gives "Missing data chunk in WAVE file"), so that a
// player knows what to restore.
void fatalFileError(int code, const char* step, const std::string& path) {
  std::string text = SDL_GetError();
  std::printf("%s", text.c_str());
  std::fflush(stdout);
  std::string line = std::string("kestrune: could not ") + step + " " + path;
  std::fprintf(stderr, "%s\n", line.c_str());
  showStartupErrorBox(text + "\n\n" + line);
  std::exit(code);
}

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
                            WINDOW_W, WINDOW_H, SDL_WINDOW_SHOWN);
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
