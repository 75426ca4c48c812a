// Start-up and the orderly shutdown.
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "game.h"

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
bool fontSizesWanted[256] = {};

const char* const WINDOW_TITLE = "Kestrune 设计者：Quillon 开发者：Harrow17";
constexpr int WINDOW_W = 800;
constexpr int WINDOW_H = 600;
constexpr int BATTLE_MUSIC_VOLUME = 60;  // of 128

// SDL's error text on standard output, as SDL words it, then the exit code.
void fatalSdlError(int code) {
  std::printf("%s", SDL_GetError());
  std::exit(code);
}

void initGame() {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  if (SDL_Init(SDL_INIT_EVERYTHING) != 0) fatalSdlError(-1);
  ignoreUnusedEventTypes();
  if (Mix_Init(MIX_INIT_OGG) == 0) fatalSdlError(-7);
  Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 2048);
  loadMusicTracks();
  Mix_VolumeMusic(BATTLE_MUSIC_VOLUME);
  Mix_PlayMusic(musicTracks["1"], -1);
  loadSoundEffects();
  if (IMG_Init(IMG_INIT_PNG) == 0) fatalSdlError(-6);
  if (TTF_Init() == -1) fatalSdlError(-4);
  fontSizesWanted[24] = true;
  fontSizesWanted[30] = true;
  openFonts();

  // The software renderer's finished frame goes straight to the window's own
  // framebuffer; SDL would otherwise route it through an OpenGL texture, which
  // on a machine without a GPU driver costs a software rasteriser's threads.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  window = SDL_CreateWindow(WINDOW_TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            WINDOW_W, WINDOW_H, SDL_WINDOW_SHOWN);
  if (window == nullptr) fatalSdlError(-2);
  renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) {
    SDL_DestroyWindow(window);
    std::exit(-3);
  }
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);

  makeStartupTextures();
  fillItemDescriptions();
  heartSpeed = 180.0 / targetFps;  // 180 pixels a second at any rate
  fillOppositeKeys();
}

void shutdownGame() {
  for (auto& [key, texture] : textures) {
    SDL_DestroyTexture(texture);
    SDL_Log("Destroy Texture %s", key.c_str());
  }
  for (auto& [name, sizes] : fonts) {
    for (auto& [size, font] : sizes) {
      TTF_CloseFont(font);
      SDL_Log("Destroy Font %s Size %d", name.c_str(), size);
    }
  }
  for (auto& [key, copy] : scaledCopies) SDL_DestroyTexture(copy.texture);
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  if (window != nullptr) SDL_DestroyWindow(window);
  for (auto& [key, music] : musicTracks) {
    Mix_FreeMusic(music);
    SDL_Log("Free Music %s", key.c_str());
  }
  for (auto& [key, chunk] : soundChunks) {
    Mix_FreeChunk(chunk);
    SDL_Log("Free Chunk %s", key.c_str());
  }
  TTF_Quit();
  SDL_Log("SDL_ttf Quit");
  IMG_Quit();
  SDL_Log("SDL_image Quit");
  Mix_CloseAudio();
  SDL_Log("Close Audio");
  Mix_Quit();
  SDL_Log("SDL_mixer Quit");
  SDL_Quit();
  SDL_Log("SDL2 Quit");
}
