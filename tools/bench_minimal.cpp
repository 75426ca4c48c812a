// bench_minimal: the cheapest program that shows the game's window. It opens
// the same 800 x 600 window with the same software renderer, presented the
// same way, starts the battle music as the game does, and then only clears
// and presents, paced to 60 frames per second by the game's own frame-clock
// arithmetic. The benchmark measures it next to the game. It runs from the
// folder that holds resources/ and ends on SDL_QUIT (the window's close
// button, or SIGTERM).
//
//   bench_minimal          clears and presents the whole window every frame
//   bench_minimal still    presents the first frame, then only takes events,
//                          sleeps and plays the music: a window that never changes
//   bench_minimal pixel    the same, and sends one pixel to the window every frame
//                          (SDL's update of a window rectangle): the least a frame
//                          that changes anything costs
//
// Built for the browser (tools/web/benchmark.sh) it runs on the browser's
// animation frames instead, the page's canvas as its window:
//   bench_minimal          clears and presents every animation frame
//   bench_minimal still    presents nothing on each animation frame: the
//                          animation frames' own cost (the rAF floor)
//   bench_minimal timer    presents nothing, called by a timer 60 times a second
//   bench_minimal pixel    puts one pixel into the canvas every animation frame,
//                          as the game puts its parts (putOnCanvas)
//   bench_minimal music    no loop at all: the window and the music only (the limit)
#include <cstring>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "game.h"

const char* const MINIMAL_TITLE = "Kestrune minimal";
constexpr int MINIMAL_W = 800;
constexpr int MINIMAL_H = 600;
constexpr int MUSIC_VOLUME = 60;  // of 128, as the battle music plays
constexpr int MINIMAL_TIMER_FPS = 60;  // the browser's timer floor

enum class Frames { WHOLE, STILL, PIXEL, TIMER, MUSIC };

// The frame after the first: cleared and presented whole, nothing, or one pixel.
static void drawFrame(SDL_Window* shown, SDL_Renderer* software, Frames frames) {
  if (frames == Frames::STILL) return;
  if (frames == Frames::PIXEL) {
    const SDL_Rect pixel{0, MINIMAL_H - 1, 1, 1};
#ifdef __EMSCRIPTEN__
    putOnCanvas(SDL_GetWindowSurface(shown), {pixel});  // the game's put of a part
#else
    SDL_UpdateWindowSurfaceRects(shown, &pixel, 1);
#endif
    return;
  }
  SDL_SetRenderDrawColor(software, 0, 0, 0, 255);
  SDL_RenderClear(software);
  SDL_RenderPresent(software);
}

#ifdef __EMSCRIPTEN__
static SDL_Window* webWindow = nullptr;
static SDL_Renderer* webRenderer = nullptr;
static Frames webFrames = Frames::WHOLE;

static void webFrame() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
  }
  drawFrame(webWindow, webRenderer, webFrames);
}

// The browser calls the frames; main returns and the page keeps running.
static void runInBrowser(SDL_Window* shown, SDL_Renderer* software, Frames frames) {
  webWindow = shown;
  webRenderer = software;
  webFrames = frames == Frames::TIMER ? Frames::STILL : frames;
  if (frames == Frames::MUSIC) return;
  emscripten_set_main_loop(webFrame, frames == Frames::TIMER ? MINIMAL_TIMER_FPS : 0, false);
}
#endif

int main(int argc, char* argv[]) {
  Frames frames = Frames::WHOLE;
  if (argc == 2 && std::strcmp(argv[1], "still") == 0) frames = Frames::STILL;
  if (argc == 2 && std::strcmp(argv[1], "pixel") == 0) frames = Frames::PIXEL;
  if (argc == 2 && std::strcmp(argv[1], "timer") == 0) frames = Frames::TIMER;
  if (argc == 2 && std::strcmp(argv[1], "music") == 0) frames = Frames::MUSIC;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) return 1;
  if (Mix_Init(MIX_INIT_OGG) == 0) return 1;
  Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 2048);
  Mix_Music* music = Mix_LoadMUS("resources/Audio/mus_kestrune.ogg");
  if (music == nullptr) return 1;
  Mix_VolumeMusic(MUSIC_VOLUME);
  Mix_PlayMusic(music, -1);

  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Window* shown = SDL_CreateWindow(MINIMAL_TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       MINIMAL_W, MINIMAL_H, SDL_WINDOW_SHOWN);
  if (shown == nullptr) return 1;
  SDL_Renderer* software = SDL_CreateRenderer(shown, -1, SDL_RENDERER_SOFTWARE);
  if (software == nullptr) return 1;

  SDL_SetRenderDrawColor(software, 0, 0, 0, 255);
  SDL_RenderClear(software);
  SDL_RenderPresent(software);  // the first frame, whole in every mode

#ifdef __EMSCRIPTEN__
  runInBrowser(shown, software, frames);
#else
  uint64_t frequency = SDL_GetPerformanceFrequency();
  uint64_t start = SDL_GetPerformanceCounter();
  bool quit = false;
  while (!quit) {
    SDL_Event e;
    if (SDL_PollEvent(&e) && e.type == SDL_QUIT) quit = true;
    drawFrame(shown, software, frames);
    double workMs = elapsedMs(SDL_GetPerformanceCounter() - start, frequency);
    long long sleepMs = sleepMsFor(workMs, frameBudgetMs());
    if (sleepMs >= 0) SDL_Delay(static_cast<Uint32>(sleepMs));
    start = SDL_GetPerformanceCounter();
  }

  SDL_DestroyRenderer(software);
  SDL_DestroyWindow(shown);
  Mix_FreeMusic(music);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_Quit();
#endif
  return 0;
}
