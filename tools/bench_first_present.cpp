// A preload library for the benchmark: it passes every SDL_RenderPresent on to
// SDL and, after the first one has returned, writes the wall-clock time in
// nanoseconds since the epoch to the file named by BENCH_FIRST_PRESENT_FILE.
// The program it is loaded into runs unchanged.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

struct SDL_Renderer;

// SDL's own declaration, which this definition takes the place of.
extern "C" void SDL_RenderPresent(SDL_Renderer* renderer);

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  using Present = void (*)(SDL_Renderer*);
  static Present realPresent = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
  static bool presented = false;
  realPresent(renderer);
  if (presented) return;
  presented = true;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const char* path = std::getenv("BENCH_FIRST_PRESENT_FILE");
  if (path == nullptr) return;
  std::FILE* file = std::fopen(path, "w");
  if (file == nullptr) return;
  std::fprintf(file, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  std::fclose(file);
}
