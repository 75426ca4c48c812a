// web_reference_frames: the desktop's pictures of the browser test's moments
// (moments.txt). Each moment is a fresh game, headless (SDL's dummy video and
// audio drivers), from the folder that holds resources/; frames run one after
// the other without pacing, and the keys are pushed as SDL events, down then
// up, as the browser's keyboard gives them. The picture is written as raw
// RGBA bytes, row by row (as a canvas hands them out), to OUT/<name>.rgba.
// usage: web_reference_frames MOMENTS_FILE OUT_FOLDER
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "game.h"
#include "../key_event.h"

namespace {

const std::map<std::string, SDL_Keycode> KEYS = {
    {"Return", SDLK_RETURN}, {"Right", SDLK_RIGHT}, {"Left", SDLK_LEFT},
    {"Up", SDLK_UP},         {"Down", SDLK_DOWN},   {"x", SDLK_x},
};

// Untimed passes (the frame clock is not started): the FPS line shows 0.
void runFrames(long count) {
  for (long i = 0; i < count; i++) runPass();
}

// The frame as R, G, B, A bytes.
void savePicture(const std::string& path) {
  std::vector<Uint8> pixels(800 * 600 * 4);
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, pixels.data(), 800 * 4) != 0) {
    std::fprintf(stderr, "cannot read the frame: %s\n", SDL_GetError());
    std::exit(1);
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(pixels.data()),
                                              static_cast<std::streamsize>(pixels.size()));
}

void discardLog(void*, int, SDL_LogPriority, const char*) {}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s MOMENTS_FILE OUT_FOLDER\n", argv[0]);
    return 2;
  }
  std::ifstream moments(argv[1]);
  std::string outFolder = argv[2];
  std::string line;
  int pictures = 0;
  // One fresh game per moment: a process of its own for each line.
  while (std::getline(moments, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      SDL_LogSetOutputFunction(discardLog, nullptr);
      initGame();
      std::istringstream words(line);
      std::string name, word;
      words >> name;
      while (words >> word) {
        if (word == "@") {
          savePicture(outFolder + "/" + name + ".rgba");
        } else if (KEYS.count(word) != 0) {
          pushKeyEvent(SDL_KEYDOWN, KEYS.at(word));
          pushKeyEvent(SDL_KEYUP, KEYS.at(word));
        } else {
          runFrames(std::atol(word.c_str()));
        }
      }
      std::_Exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "the moment \"%s\" failed\n", line.c_str());
      return 1;
    }
    pictures++;
  }
  std::printf("%d pictures in %s\n", pictures, outFolder.c_str());
  return pictures > 0 ? 0 : 1;
}
