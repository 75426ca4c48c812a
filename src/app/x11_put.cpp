// Sending a part of the window to an X server without waiting for it.
// SDL's update of window rectangles on X11 puts the rectangles and then
// waits for the X server to have drawn them (a round trip: its shared
// memory image must not change before the server has read it). For the
// small parts a frame changes, the game puts them itself with a plain
// image request from the same framebuffer pixels: Xlib copies the pixels
// into the request as it is made, so the frame after may draw at once, and
// nothing waits. Whole frames still go through SDL's present.
#include "game.h"

#ifdef KESTRUNE_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Parts of more pixels than this in one frame go through SDL's update: its
// shared-memory put waits a round trip (some 40 us of the game's and the X
// server's time here) but copies nothing, where a plain request copies every
// pixel twice more (into the socket and out of it). At 1x the attack cursor's
// 19 x 128 and the heart's parts are put by the game, the enemy's 150 x 150
// and most parts of the enlarged window by SDL.
constexpr long MOST_PUT_PIXELS = 16384;

int64_t rectsPutByX11 = 0;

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

void forgetX11Put() {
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

// An image over the framebuffer's pixels in the window's own visual and
// depth, as SDL's is; none when the window is not an X11 one or its pixels
// are not the framebuffer's 32-bit words in the same channel order.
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
  XImage* image = XCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth),
                               ZPixmap, 0, static_cast<char*>(surface->pixels),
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
}

// The rectangles (clipped to the framebuffer) put to the window and the
// requests sent on their way; false when they cannot be put this way, or
// are better sent by SDL.
bool putOnX11(SDL_Surface* surface, const std::vector<SDL_Rect>& rects) {
  long pixels = 0;
  for (const SDL_Rect& rect : rects) pixels += static_cast<long>(rect.w) * rect.h;
  if (surface == nullptr || pixels > MOST_PUT_PIXELS) return false;
  if (surface != putSurface || (putImage != nullptr && !imageFits(surface))) makeImageFor(surface);
  if (putImage == nullptr) return false;
  const SDL_Rect bounds{0, 0, surface->w, surface->h};
  for (const SDL_Rect& rect : rects) {
    SDL_Rect part;
    if (!SDL_IntersectRect(&rect, &bounds, &part)) continue;
    XPutImage(putDisplay, putWindow, putGc, putImage, part.x, part.y, part.x, part.y,
              static_cast<unsigned>(part.w), static_cast<unsigned>(part.h));
    rectsPutByX11++;
  }
  XFlush(putDisplay);
  return true;
}
#else
int64_t rectsPutByX11 = 0;
void forgetX11Put() {}
bool putOnX11(SDL_Surface*, const std::vector<SDL_Rect>&) { return false; }
#endif
