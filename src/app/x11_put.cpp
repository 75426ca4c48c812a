// Sending a part of the window to an X server without waiting for it.
// SDL's update of window rectangles on X11 puts the rectangles and then
// waits for the X server to have drawn them (a round trip: its shared
// memory image must not change before the server has read it). The game
// puts the parts a frame changes itself: copied into a shared memory segment
// of its own, one after another, and put from there. A part is never copied
// over one the server may not have read yet: the segment is filled from its
// start, and only once the server is known to have taken every put from it
// (a reply or event of a later request says so; else the game waits, which
// comes about once every few hundred frames) is it filled from the start
// again. Where the X server cannot share memory with the game, the small
// parts go by a plain image request (Xlib copies the pixels into the
// request, so nothing waits) and the large ones by SDL's update. Whole
// frames still go through SDL's present.
#include "game.h"

#ifdef KESTRUNE_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>
#include <string>

// Without shared memory, parts of more pixels than this in one frame go
// through SDL's update: its shared-memory put waits a round trip (some 40
// us of the game's and the X server's time here) but copies nothing, where
// a plain request copies every pixel twice more (into the socket and out of
// it). At 1x the attack cursor's 19 x 128 and the heart's parts are then put
// by the game, the enemy's 150 x 150 and most parts of the enlarged window
// by SDL.
constexpr long MOST_PUT_PIXELS = 16384;
// The game's segment, and the most a frame's parts may take of it: larger
// ones go by SDL's update, whose wait costs less than their copy (measured
// here after a frame's sleep: some 80 us a megabyte, against 100 to 150 us
// for SDL's round trip). At 1x the heart's parts fill the segment in some
// 350 frames, the attack cursor's in 100; at 3x the enemy's part (450 x 450)
// goes by SDL's update.
constexpr size_t SEGMENT_BYTES = size_t{1} << 20;
constexpr size_t MOST_SHARED_BYTES = SEGMENT_BYTES / 2;

int64_t rectsPutByX11 = 0;
int64_t rectsSharedWithX11 = 0;
int64_t segmentWaits = 0;

// --- What the puts need, made from the framebuffer they show ---------------
// Kept in this file alone: they are Xlib's types, which no other file of the
// game includes, and only the put reads them.
static Display* putDisplay = nullptr;
static Window putWindow = 0;
static GC putGc = nullptr;
static XImage* putImage = nullptr;  // over the framebuffer's pixels, which it does not own
// The framebuffer the image was made, or found impossible, for: a window
// that is no X11 one is not asked again on every frame.
static const SDL_Surface* putSurface = nullptr;
// The shared segment (shmid -1: none), an image over it whose size and start
// are set for each part, the bytes filled since the server last took them
// all, and the request number of the last put from it.
static XShmSegmentInfo segment{0, -1, nullptr, False};
static XImage* segmentImage = nullptr;
static size_t segmentFilled = 0;
static unsigned long lastSegmentPut = 0;

static void forgetSegment() {
  if (segmentImage != nullptr) {
    segmentImage->data = nullptr;  // the segment's, released below
    XDestroyImage(segmentImage);
    XShmDetach(putDisplay, &segment);
  }
  if (segment.shmaddr != nullptr) shmdt(segment.shmaddr);
  segment = XShmSegmentInfo{0, -1, nullptr, False};
  segmentImage = nullptr;
  segmentFilled = 0;
  lastSegmentPut = 0;
}

void forgetX11Put() {
  forgetSegment();
  if (putImage != nullptr) {
    putImage->data = nullptr;  // the pixels are SDL's
    XDestroyImage(putImage);
  }
  if (putGc != nullptr) XFreeGC(putDisplay, putGc);
  putDisplay = nullptr;
  putWindow = 0;
  putGc = nullptr;
  putImage = nullptr;
  putSurface = nullptr;
}

// The image still lies over the framebuffer: the same surface, pixels, size
// and row length (SDL makes a new framebuffer for a new size, which may come
// back at the same address).
static bool imageFits(const SDL_Surface* surface) {
  return putImage != nullptr && surface == putSurface && putImage->data == surface->pixels &&
         putImage->width == surface->w && putImage->height == surface->h &&
         putImage->bytes_per_line == surface->pitch;
}

// --- Attaching the segment: the X server's refusal is taken, not fatal ----
// Kept in this file alone: only attachSegment sets it, while its handler is in.
static bool attachRefused = false;

static int noteAttachError(Display*, XErrorEvent*) {
  attachRefused = true;
  return 0;
}

// Only a server on this machine can share its memory: a display named
// ":N" or "unix:N" (as SDL's own test). The segment is marked for removal
// once both have attached it, so that it goes with the game however that ends.
static void attachSegment(Display* display, Visual* visual, unsigned depth) {
  std::string name = XDisplayString(display);
  bool local = name.rfind(':', 0) == 0 || name.rfind("unix:", 0) == 0;
  if (!local || XShmQueryExtension(display) != True) return;
  segment.shmid = shmget(IPC_PRIVATE, SEGMENT_BYTES, IPC_CREAT | 0600);
  if (segment.shmid < 0) return;
  void* at = shmat(segment.shmid, nullptr, 0);
  if (at == reinterpret_cast<void*>(-1)) {
    shmctl(segment.shmid, IPC_RMID, nullptr);
    segment.shmid = -1;
    return;
  }
  segment.shmaddr = static_cast<char*>(at);
  segment.readOnly = True;
  XImage* image = XShmCreateImage(display, visual, depth, ZPixmap, segment.shmaddr, &segment, 1, 1);
  attachRefused = false;
  XSync(display, False);  // no error of an earlier request is taken for the attach's
  int (*before)(Display*, XErrorEvent*) = XSetErrorHandler(noteAttachError);
  bool attached = image != nullptr && XShmAttach(display, &segment) == True;
  XSync(display, False);
  XSetErrorHandler(before);
  shmctl(segment.shmid, IPC_RMID, nullptr);
  if (!attached || attachRefused || image->bits_per_pixel != 32) {
    if (image != nullptr) {
      image->data = nullptr;  // the segment's, released below
      XDestroyImage(image);
    }
    if (attached && !attachRefused) XShmDetach(display, &segment);
    shmdt(segment.shmaddr);
    segment = XShmSegmentInfo{0, -1, nullptr, False};
    return;
  }
  segmentImage = image;
}

// An image over the framebuffer's pixels in the window's own visual and
// depth, as SDL's is, and the shared segment for the same visual; none when
// the window is not an X11 one or its pixels are not the framebuffer's
// 32-bit words in the same channel order.
static void makeImageFor(SDL_Surface* surface) {
  forgetX11Put();
  putSurface = surface;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  if (surface->format->BytesPerPixel != 4) return;
  XWindowAttributes attributes;
  Display* display = info.info.x11.display;
  if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) return;
  unsigned depth = static_cast<unsigned>(attributes.depth);
  XImage* image = XCreateImage(display, attributes.visual, depth, ZPixmap, 0,
                               static_cast<char*>(surface->pixels),
                               static_cast<unsigned>(surface->w), static_cast<unsigned>(surface->h),
                               32, surface->pitch);
  if (image == nullptr) return;
  image->byte_order = SDL_BYTEORDER == SDL_BIG_ENDIAN ? MSBFirst : LSBFirst;
  const SDL_PixelFormat* format = surface->format;
  if (image->bits_per_pixel != 32 || image->red_mask != format->Rmask ||
      image->green_mask != format->Gmask || image->blue_mask != format->Bmask) {
    image->data = nullptr;
    XDestroyImage(image);
    return;
  }
  XGCValues values{};
  values.graphics_exposures = False;
  putDisplay = display;
  putWindow = info.info.x11.window;
  putGc = XCreateGC(display, putWindow, GCGraphicsExposures, &values);
  putImage = image;
  attachSegment(display, attributes.visual, depth);
}

// Whether the X server has taken every request up to `request` (Xlib's
// request numbers, which wrap).
static bool serverHasTaken(unsigned long request) {
  return static_cast<long>(XLastKnownRequestProcessed(putDisplay) - request) >= 0;
}

// The parts copied one after another into the segment and put from there;
// false when they take more than MOST_SHARED_BYTES. Filled up, the segment is filled from
// its start again once the server has taken the puts from it.
static bool putShared(SDL_Surface* surface, const std::vector<SDL_Rect>& parts) {
  size_t bytes = 0;
  for (const SDL_Rect& part : parts) bytes += static_cast<size_t>(part.w) * static_cast<size_t>(part.h) * 4;
  if (bytes > MOST_SHARED_BYTES) return false;
  if (segmentFilled + bytes > SEGMENT_BYTES) {
    if (!serverHasTaken(lastSegmentPut)) {
      XSync(putDisplay, False);
      segmentWaits++;
    }
    segmentFilled = 0;
  }
  for (const SDL_Rect& part : parts) {
    char* start = segment.shmaddr + segmentFilled;
    size_t row = static_cast<size_t>(part.w) * 4;
    for (int y = 0; y < part.h; y++) {
      std::memcpy(start + static_cast<size_t>(y) * row,
                  static_cast<const char*>(surface->pixels) +
                      static_cast<size_t>(part.y + y) * static_cast<size_t>(surface->pitch) +
                      static_cast<size_t>(part.x) * 4,
                  row);
    }
    segmentImage->width = part.w;
    segmentImage->height = part.h;
    segmentImage->bytes_per_line = static_cast<int>(row);
    segmentImage->data = start;
    XShmPutImage(putDisplay, putWindow, putGc, segmentImage, 0, 0, part.x, part.y,
                 static_cast<unsigned>(part.w), static_cast<unsigned>(part.h), False);
    lastSegmentPut = NextRequest(putDisplay) - 1;
    segmentFilled += row * static_cast<size_t>(part.h);
    rectsSharedWithX11++;
  }
  return true;
}

// The rectangles (clipped to the framebuffer) put to the window and the
// requests sent on their way; false when they cannot be put this way, or
// are better sent by SDL.
bool putOnX11(SDL_Surface* surface, const std::vector<SDL_Rect>& rects) {
  if (surface == nullptr) return false;
  if (surface != putSurface || (putImage != nullptr && !imageFits(surface))) makeImageFor(surface);
  if (putImage == nullptr) return false;
  const SDL_Rect bounds{0, 0, surface->w, surface->h};
  std::vector<SDL_Rect> parts;
  long pixels = 0;
  for (const SDL_Rect& rect : rects) {
    SDL_Rect part;
    if (!SDL_IntersectRect(&rect, &bounds, &part)) continue;
    parts.push_back(part);
    pixels += static_cast<long>(part.w) * part.h;
  }
  if (segmentImage != nullptr) {
    if (!putShared(surface, parts)) return false;
  } else {
    if (pixels > MOST_PUT_PIXELS) return false;
    for (const SDL_Rect& part : parts) {
      XPutImage(putDisplay, putWindow, putGc, putImage, part.x, part.y, part.x, part.y,
                static_cast<unsigned>(part.w), static_cast<unsigned>(part.h));
    }
  }
  rectsPutByX11 += static_cast<int64_t>(parts.size());
  XFlush(putDisplay);
  return true;
}
#else
int64_t rectsPutByX11 = 0;
int64_t rectsSharedWithX11 = 0;
int64_t segmentWaits = 0;
void forgetX11Put() {}
bool putOnX11(SDL_Surface*, const std::vector<SDL_Rect>&) { return false; }
#endif
