// Start-up and the orderly shutdown.
#include <cstdlib>
#include <ctime>
#include <string>

#include "game.h"

bool audioDeviceOpen = true;

constexpr int BATTLE_MUSIC_VOLUME = 60;  // of 128

// The audio device: 22050 Hz, signed 16-bit little-endian, two channels,
// chunks of 2048 samples.
constexpr int AUDIO_RATE = 22050;
constexpr int AUDIO_CHANNELS = 2;
constexpr int AUDIO_CHUNK_SAMPLES = 2048;

// With no display to open and no video driver named, SDL settles on a driver
// that shows nothing (offscreen): the game would run where no one can see or
// close it. A driver named in SDL_VIDEODRIVER is the user's choice and runs.
static void refuseInvisibleVideo() {
  const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (named != nullptr && named[0] != '\0') return;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return;
  std::string chosen = driver;
  if (chosen != "offscreen" && chosen != "dummy") return;
  SDL_SetError("No display found: SDL could only start its %s video driver, which shows no "
               "window. Run the game on a desktop (DISPLAY or WAYLAND_DISPLAY set), or name "
               "a video driver in SDL_VIDEODRIVER.",
               driver);
  fatalSdlError(EXIT_SDL);
}

// The audio device; where none can be opened (no sound card, no sound
// server), SDL's dummy audio driver takes its place, so that the music and
// the sounds load and play in silence. Where even that cannot open (in a
// browser SDL's dummy driver cannot run, as it needs threads, and a browser
// may lack WebAudio), the game plays with no device at all: the music and
// sounds are not loaded (the mixer decodes nothing without a device), their
// files are only checked.
static void openAudioDevice() {
  audioDeviceOpen = true;
  if (Mix_OpenAudio(AUDIO_RATE, AUDIO_S16LSB, AUDIO_CHANNELS, AUDIO_CHUNK_SAMPLES) == 0) return;
  std::string reason = SDL_GetError();
  SDL_AudioQuit();
  audioDeviceOpen = SDL_AudioInit("dummy") == 0 &&
                    Mix_OpenAudio(AUDIO_RATE, AUDIO_S16LSB, AUDIO_CHANNELS, AUDIO_CHUNK_SAMPLES) == 0;
  SDL_Log("No sound device could be opened (%s): playing without sound", reason.c_str());
}

void initGame() {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  // Audio starts with the audio device (openAudioDevice): where there is no
  // audio driver at all (a browser without WebAudio) the game plays silently
  // instead of stopping here.
  setWindowClass();
  SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");  // the frame updates the pads (updatePads)
  if (SDL_Init(SDL_INIT_EVERYTHING & ~SDL_INIT_AUDIO) != 0) fatalSdlError(EXIT_SDL);
  ignoreUnusedEventTypes();
  if (Mix_Init(MIX_INIT_OGG) == 0) fatalSdlError(EXIT_MIXER);
  refuseInvisibleVideo();
  openAudioDevice();
  for (int i = 0; i < MUSIC_TRACK_COUNT; i++) {
    loadMusicTrack(i);
    endStartupOnQuit();
  }
  Mix_VolumeMusic(BATTLE_MUSIC_VOLUME);
  Mix_PlayMusic(musicTracks["1"], -1);
  for (int i = 0; i < SOUND_EFFECT_COUNT; i++) {
    loadSoundEffect(i);
    endStartupOnQuit();
  }
  if (IMG_Init(IMG_INIT_PNG) == 0) fatalSdlError(EXIT_IMAGE_LIBRARY);
  if (TTF_Init() == -1) fatalSdlError(EXIT_TTF);
  fontSizesWanted[LABEL_SIZE] = true;
  fontSizesWanted[BOX_SIZE] = true;
  openFonts();
  endStartupOnQuit();

  openWindowAndRenderer();
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  startPresenting();

  for (int i = 0; i < STARTUP_PICTURE_COUNT; i++) {
    makeStartupPicture(i);
    endStartupOnQuit();
  }
  makeStartupLabels();
  startBattle();
}

void startBattle() {
  resetBattle();
  forgetShownFrame();
}

// A quit during start-up (SIGTERM, Ctrl+C: SDL queues it) is looked for
// after each file, so that a slow one holds it up no longer than its own
// load; start-up then ends as a quit in the battle does.
void endStartupOnQuit() {
  if (!quitPending()) return;
  shutdownGame();
  std::exit(0);
}

// Every entry is released and logged, and the registry is left empty, so
// that a later initGame starts another battle from nothing.
void shutdownGame() {
  std::map<std::string, SDL_Texture*> inKeyOrder(textures.begin(), textures.end());
  for (auto& [key, texture] : inKeyOrder) {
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
  forgetTextRender();
  forgetWindowScale();
  closeAllPads();
  forgetX11Put();
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  if (window != nullptr) SDL_DestroyWindow(window);
  textures.clear();
  fonts.clear();
  scaledCopies.clear();
  renderer = nullptr;
  window = nullptr;
  for (auto& [key, music] : musicTracks) {
    Mix_FreeMusic(music);
    SDL_Log("Free Music %s", key.c_str());
  }
  for (auto& [key, chunk] : soundChunks) {
    Mix_FreeChunk(chunk);
    SDL_Log("Free Chunk %s", key.c_str());
  }
  musicTracks.clear();
  soundChunks.clear();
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
