// A preload library for the benchmark: it passes every SDL_RenderPresent on to
// SDL and, after the first one has returned, writes the wall-clock time in
// nanoseconds since the epoch to the file named by BENCH_FIRST_PRESENT_FILE.
// It also counts the game's frames into the file named by
// BENCH_FRAME_COUNT_FILE (8 bytes, mapped, so that counting costs no system
// call): the game takes its frame's quit check, a SDL_PeepEvents of
// SDL_QUIT alone, once on every frame, whether the frame sends anything or
// not. The program it is loaded into runs unchanged.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

struct SDL_Renderer;
union SDL_Event;

constexpr uint32_t QUIT_EVENT = 0x100;  // SDL_QUIT
constexpr int GET_EVENT = 2;            // SDL_GETEVENT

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

// The mapped counter, or null when no file is named or it cannot be mapped.
static volatile uint64_t* frameCounter() {
  static volatile uint64_t* counter = [] {
    const char* path = std::getenv("BENCH_FRAME_COUNT_FILE");
    if (path == nullptr) return static_cast<volatile uint64_t*>(nullptr);
    int fd = open(path, O_RDWR | O_CREAT, 0644);
    if (fd < 0 || ftruncate(fd, sizeof(uint64_t)) != 0) return static_cast<volatile uint64_t*>(nullptr);
    void* mapped = mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    return mapped == MAP_FAILED ? nullptr : static_cast<volatile uint64_t*>(mapped);
  }();
  return counter;
}

extern "C" int SDL_PeepEvents(SDL_Event* events, int count, int action, uint32_t minType,
                              uint32_t maxType);
extern "C" int SDL_PeepEvents(SDL_Event* events, int count, int action, uint32_t minType,
                              uint32_t maxType) {
  using Peep = int (*)(SDL_Event*, int, int, uint32_t, uint32_t);
  static Peep realPeep = reinterpret_cast<Peep>(dlsym(RTLD_NEXT, "SDL_PeepEvents"));
  if (action == GET_EVENT && minType == QUIT_EVENT && maxType == QUIT_EVENT) {
    volatile uint64_t* counter = frameCounter();
    if (counter != nullptr) *counter = *counter + 1;
  }
  return realPeep(events, count, action, minType, maxType);
}
