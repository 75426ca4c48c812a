// Drawing only what changed. The frame's drawing routines record what they
// draw (each picture and fill, in order) into the frame's draw list; at the
// end of the frame the list is compared with the one last sent to the
// window, and only the rectangles whose content changed are drawn again
// (on black, every item that touches them, in order) and sent. A frame that
// changed nothing sends nothing.
#include <algorithm>
#include <cstring>

#include "game.h"

std::vector<DrawItem> drawList;
std::vector<DrawItem> shownList;
std::unordered_map<SDL_Texture*, uint64_t> textureVersions;
uint64_t lastTextureVersion = 0;
TextChange textChange{};
SDL_Surface* lastTextRender = nullptr;
TextMade lastText{};
SDL_Texture* lastTextTexture = nullptr;  // the texture the last render went to

// --- Kept here alone: only holdsLastRender compares a version with it ------
static uint64_t lastTextVersion = 0;  // lastTextTexture's version when the render went to it

constexpr SDL_Rect PICTURE{0, 0, PICTURE_W, PICTURE_H};
// Changed rectangles closer than this (the pixels their union adds) are sent
// as one: each rectangle costs the X server a request of its own.
constexpr int MERGE_SLACK_PIXELS = 4096;
constexpr size_t MOST_RECTS = 8;  // more are merged, the closest pairs first

void markTextureChanged(SDL_Texture* texture) {
  if (texture != nullptr) textureVersions[texture] = ++lastTextureVersion;
}

uint64_t versionOf(SDL_Texture* texture) {
  auto version = textureVersions.find(texture);
  return version == textureVersions.end() ? 0 : version->second;
}

static SDL_Rect unionOf(const SDL_Rect& a, const SDL_Rect& b);

// Its offset counted in size_t.
Uint32* pixelRow(SDL_Surface* surface, int y) {
  size_t offset = static_cast<size_t>(y) * static_cast<size_t>(surface->pitch);
  return reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + offset);
}

bool sameColour(SDL_Color a, SDL_Color b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The pixels that differ between two renders laid on each other from their
// top left corners, as one rectangle: the rows that differ, found whole,
// then from each end of each the first pixel that differs; a pixel that
// only one of them has counts as differing.
static SDL_Rect changedArea(SDL_Surface* a, SDL_Surface* b) {
  int maxW = std::max(a->w, b->w), maxH = std::max(a->h, b->h);
  if (a->format->format != b->format->format || a->format->BytesPerPixel != 4) {
    return {0, 0, maxW, maxH};
  }
  int w = std::min(a->w, b->w), h = std::min(a->h, b->h);
  SDL_Rect area{0, 0, 0, 0};
  for (int y = 0; y < h; y++) {
    const Uint32* rowA = pixelRow(a, y);
    const Uint32* rowB = pixelRow(b, y);
    if (std::memcmp(rowA, rowB, static_cast<size_t>(w) * 4) == 0) continue;
    int first = 0, last = w - 1;
    while (rowA[first] == rowB[first]) first++;
    while (rowA[last] == rowB[last]) last--;
    SDL_Rect row{first, y, last - first + 1, 1};
    area = area.w == 0 ? row : unionOf(area, row);
  }
  SDL_Rect strips[2] = {{w, 0, maxW - w, maxH}, {0, h, maxW, maxH - h}};
  for (const SDL_Rect& strip : strips) {
    if (strip.w > 0 && strip.h > 0) area = area.w == 0 ? strip : unionOf(area, strip);
  }
  return area;
}

// Whether `texture` at `version` holds the last render, which the new one
// can then be compared with.
static bool holdsLastRender(SDL_Texture* texture, uint64_t version) {
  return lastTextRender != nullptr && texture != nullptr && texture == lastTextTexture &&
         version == lastTextVersion;
}

SDL_Rect renderChangeFor(SDL_Texture* texture, uint64_t version, SDL_Surface* render) {
  if (!holdsLastRender(texture, version)) return {0, 0, render->w, render->h};
  return changedArea(lastTextRender, render);
}

bool holdsTextRender(SDL_Texture* texture, const TextMade& made) {
  return texture != nullptr && texture == lastTextTexture && made.text == lastText.text &&
         made.font == lastText.font && sameColour(made.colour, lastText.colour) &&
         made.wrapWidth == lastText.wrapWidth;
}

void keepSameTextRender() { textChange = TextChange{}; }

void keepTextRender(SDL_Texture* before, uint64_t beforeVersion, SDL_Texture* after,
                    SDL_Surface* render, const SDL_Rect& area, const TextMade& made) {
  textChange = TextChange{};
  uint64_t afterVersion = versionOf(after);
  if (render != nullptr && after != nullptr && holdsLastRender(before, beforeVersion)) {
    textChange = {before, beforeVersion, lastTextRender->w, lastTextRender->h,
                  after, afterVersion, render->w, render->h, area};
  }
  SDL_FreeSurface(lastTextRender);
  lastTextRender = render;
  lastTextTexture = after;
  lastTextVersion = afterVersion;
  lastText = made;
}

void forgetTextRender() {
  SDL_FreeSurface(lastTextRender);
  lastTextRender = nullptr;
  lastTextTexture = nullptr;
  lastTextVersion = 0;
  textChange = TextChange{};
  lastText = TextMade{};
}

SDL_Texture* textureFromSurface(SDL_Surface* surface) {
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
  markTextureChanged(texture);
  return texture;
}

void forgetDrawLists() {
  drawList.clear();
  shownList.clear();
  textureVersions.clear();
  forgetTextRender();
}

static bool isEmpty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

static SDL_Rect onPicture(const SDL_Rect& rect) {
  SDL_Rect clipped{0, 0, 0, 0};
  SDL_IntersectRect(&rect, &PICTURE, &clipped);
  return clipped;
}

// An item that covers no pixel of the picture changes none: it is left out.
static void recordItem(const DrawItem& item) {
  if (!isEmpty(onPicture(item.rect))) drawList.push_back(item);
}

void recordCopy(SDL_Texture* texture, const SDL_Rect* source, SDL_Rect rect) {
  if (texture == nullptr) return;  // SDL draws nothing for it either
  DrawItem item{};
  item.texture = texture;
  auto version = textureVersions.find(texture);
  item.version = version == textureVersions.end() ? 0 : version->second;
  int w = 0, h = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
  item.source = source != nullptr ? *source : SDL_Rect{0, 0, w, h};
  item.rect = rect;
  SDL_GetTextureColorMod(texture, &item.colour.r, &item.colour.g, &item.colour.b);
  SDL_GetTextureAlphaMod(texture, &item.colour.a);
  SDL_GetTextureBlendMode(texture, &item.blend);
  recordItem(item);
}

// An opaque colour blended over anything gives that colour, so an opaque fill
// is written without blending: the same pixels, without the per-pixel blend.
void recordFill(SDL_Rect rect, SDL_Color colour) {
  DrawItem item{};
  item.rect = rect;
  item.colour = colour;
  item.blend = colour.a == SDL_ALPHA_OPAQUE ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  recordItem(item);
}

static bool sameItem(const DrawItem& a, const DrawItem& b) {
  return a.texture == b.texture && a.version == b.version && SDL_RectEquals(&a.source, &b.source) &&
         SDL_RectEquals(&a.rect, &b.rect) && sameColour(a.colour, b.colour) && a.blend == b.blend;
}

// A picture drawn at another size than its source is scaled, and the
// renderer samples a clipped scaled draw from other source pixels than the
// whole draw: a rectangle drawn again must hold such an item whole.
static bool isScaled(const DrawItem& item) {
  return item.texture != nullptr && (item.source.w != item.rect.w || item.source.h != item.rect.h);
}

static SDL_Rect unionOf(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect both;
  SDL_UnionRect(&a, &b, &both);
  return both;
}

static long long area(const SDL_Rect& r) { return static_cast<long long>(r.w) * r.h; }

// The pixels the union of two rectangles adds to theirs (negative when they overlap).
static long long mergeCost(const SDL_Rect& a, const SDL_Rect& b) {
  return area(unionOf(a, b)) - area(a) - area(b);
}

// Grows each rectangle over the scaled items it touches; true if one grew.
static bool holdScaledItemsWhole(std::vector<SDL_Rect>& rects) {
  bool grown = false;
  for (SDL_Rect& rect : rects) {
    for (const DrawItem& item : drawList) {
      SDL_Rect whole = onPicture(item.rect);
      if (!isScaled(item) || !SDL_HasIntersection(&rect, &whole)) continue;
      SDL_Rect both = unionOf(rect, whole);
      if (SDL_RectEquals(&both, &rect)) continue;
      rect = both;
      grown = true;
    }
  }
  return grown;
}

// Merges the cheapest pair while it is cheap or there are too many; true if
// any was merged.
static bool mergeCloseRects(std::vector<SDL_Rect>& rects) {
  bool merged = false;
  while (rects.size() > 1) {
    size_t bestA = 0, bestB = 1;
    long long best = mergeCost(rects[0], rects[1]);
    for (size_t a = 0; a < rects.size(); a++) {
      for (size_t b = a + 1; b < rects.size(); b++) {
        long long cost = mergeCost(rects[a], rects[b]);
        if (cost < best) best = cost, bestA = a, bestB = b;
      }
    }
    if (best > MERGE_SLACK_PIXELS && rects.size() <= MOST_RECTS) break;
    rects[bestA] = unionOf(rects[bestA], rects[bestB]);
    rects.erase(rects.begin() + static_cast<long>(bestB));
    merged = true;
  }
  return merged;
}

static void addChanged(std::vector<SDL_Rect>& rects, const DrawItem& item) {
  SDL_Rect r = onPicture(item.rect);
  if (!isEmpty(r)) rects.push_back(r);
}

static bool isWhole(const DrawItem& item, int w, int h) {
  SDL_Rect whole{0, 0, w, h};
  return SDL_RectEquals(&item.source, &whole) && item.rect.w == w && item.rect.h == h;
}

// The box's text drawn anew over its render before, at the same place, both
// whole at their own sizes, with the same colour and blend: only the area
// the new render changed is marked. False for any other pair of items.
static bool addTextChange(std::vector<SDL_Rect>& rects, const DrawItem& old, const DrawItem& now) {
  const TextChange& c = textChange;
  if (c.toTexture == nullptr || old.texture != c.fromTexture || old.version != c.fromVersion ||
      now.texture != c.toTexture || now.version != c.toVersion) {
    return false;
  }
  if (old.rect.x != now.rect.x || old.rect.y != now.rect.y || !isWhole(old, c.fromW, c.fromH) ||
      !isWhole(now, c.toW, c.toH) || old.blend != now.blend || old.colour.r != now.colour.r ||
      old.colour.g != now.colour.g || old.colour.b != now.colour.b || old.colour.a != now.colour.a) {
    return false;
  }
  SDL_Rect area = onPicture({now.rect.x + c.area.x, now.rect.y + c.area.y, c.area.w, c.area.h});
  if (!isEmpty(area)) rects.push_back(area);
  return true;
}

// The rectangles whose pixels differ from the frame last sent. Lists of
// the same length are matched item by item; others from both ends: an item
// equal to its counterpart at the same place from the start, or from the
// end, draws the same pixels in the same order; every other item of either
// list marks its rectangle changed. (A pixel outside all of them is covered
// by the same items in the same order in both frames.)
std::vector<SDL_Rect> changedRects() {
  size_t oldCount = shownList.size(), newCount = drawList.size();
  std::vector<SDL_Rect> rects;
  if (oldCount == newCount) {
    for (size_t i = 0; i < newCount; i++) {
      if (sameItem(shownList[i], drawList[i])) continue;
      if (addTextChange(rects, shownList[i], drawList[i])) continue;
      addChanged(rects, shownList[i]);
      addChanged(rects, drawList[i]);
    }
  } else {
    size_t head = 0;
    while (head < oldCount && head < newCount && sameItem(shownList[head], drawList[head])) head++;
    size_t tail = 0;
    while (tail < oldCount - head && tail < newCount - head &&
           sameItem(shownList[oldCount - 1 - tail], drawList[newCount - 1 - tail])) {
      tail++;
    }
    for (size_t i = head; i < oldCount - tail; i++) addChanged(rects, shownList[i]);
    for (size_t i = head; i < newCount - tail; i++) addChanged(rects, drawList[i]);
  }
  bool changed = true;
  while (changed) {
    changed = holdScaledItemsWhole(rects);
    changed = mergeCloseRects(rects) || changed;
  }
  return rects;
}

void drawItem(const DrawItem& item) {
  if (item.texture == nullptr) {
    SDL_SetRenderDrawColor(renderer, item.colour.r, item.colour.g, item.colour.b, item.colour.a);
    SDL_SetRenderDrawBlendMode(renderer, item.blend);
    SDL_RenderFillRect(renderer, &item.rect);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  } else {
    SDL_RenderCopy(renderer, item.texture, &item.source, &item.rect);
  }
}

// The whole frame on black, as the frame routine always drew it.
void drawWholeList(const std::vector<DrawItem>& items) {
  SDL_RenderSetClipRect(renderer, nullptr);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
  SDL_RenderClear(renderer);
  for (const DrawItem& item : items) drawItem(item);
}

// The parts of a rectangle outside another: up to four strips (above,
// below, left, right of their overlap); the rectangle itself if they do not
// overlap.
static std::vector<SDL_Rect> partsOutside(const SDL_Rect& rect, const SDL_Rect& cover) {
  SDL_Rect in;
  if (!SDL_IntersectRect(&rect, &cover, &in)) return {rect};
  int right = rect.x + rect.w, bottom = rect.y + rect.h;
  SDL_Rect strips[4] = {{rect.x, rect.y, rect.w, in.y - rect.y},
                        {rect.x, in.y + in.h, rect.w, bottom - (in.y + in.h)},
                        {rect.x, in.y, in.x - rect.x, in.h},
                        {in.x + in.w, in.y, right - (in.x + in.w), in.h}};
  std::vector<SDL_Rect> parts;
  for (const SDL_Rect& strip : strips) {
    if (!isEmpty(strip)) parts.push_back(strip);
  }
  return parts;
}

// A fill covers its rectangle; so does a picture at its own size from a
// part inside its texture (SDL draws a part reaching outside from what lies
// inside, stretched, and nothing for a part wholly outside: left to the
// black under it).
static bool writesItsWholeRect(const DrawItem& item) {
  if (item.texture == nullptr) return true;
  int w = 0, h = 0;
  SDL_QueryTexture(item.texture, nullptr, nullptr, &w, &h);
  SDL_Rect inside;
  SDL_Rect texture{0, 0, w, h};
  return !isScaled(item) && SDL_IntersectRect(&item.source, &texture, &inside) &&
         SDL_RectEquals(&inside, &item.source);
}

// An opaque fill of a part of the frame, written by plain stores straight
// into the framebuffer the renderer draws in (what it has queued drawn
// first), with the pixel value SDL's own fill writes. SDL's fill streams
// each row past the cache (non-temporal stores): for the few small
// rectangles a frame redraws that costs more than the pixels themselves
// (measured: 23 us for 19 x 128 pixels, and about twice that after the
// frame's sleep).
static void fillInFramebuffer(SDL_Surface* target, const SDL_Rect& rect, const SDL_Rect& clip,
                              SDL_Color colour) {
  SDL_Rect part;
  if (!SDL_IntersectRect(&rect, &clip, &part)) return;
  SDL_RenderFlush(renderer);
  Uint32 pixel = SDL_MapRGBA(target->format, colour.r, colour.g, colour.b, SDL_ALPHA_OPAQUE);
  for (int y = part.y; y < part.y + part.h; y++) {
    std::fill_n(pixelRow(target, y) + part.x, part.w, pixel);
  }
}

// An opaque fill of one of the frame's rectangles: into the framebuffer when
// the frame is drawn straight into the window's own (32-bit) one, else by
// the renderer.
static void fillOpaque(SDL_Surface* target, const SDL_Rect& rect, const SDL_Rect& clip,
                       SDL_Color colour) {
  if (target != nullptr) {
    fillInFramebuffer(target, rect, clip, colour);
    return;
  }
  DrawItem fill{};
  fill.rect = rect;
  fill.colour = {colour.r, colour.g, colour.b, SDL_ALPHA_OPAQUE};
  fill.blend = SDL_BLENDMODE_NONE;
  drawItem(fill);
}

// One rectangle of the frame: black (a clear would ignore the clip), then
// every item that touches it, in order, clipped to it. The first such item,
// when it is written without blending (an opaque fill, a picture lying on
// black), hides the black where it lies: only the rest is filled black.
// `target` is the framebuffer the renderer draws in, when opaque fills may
// be written there directly; null otherwise.
void drawListIn(const std::vector<DrawItem>& items, const SDL_Rect& rect, SDL_Surface* target) {
  SDL_RenderSetClipRect(renderer, &rect);
  auto first = std::find_if(items.begin(), items.end(), [&](const DrawItem& item) {
    return SDL_HasIntersection(&item.rect, &rect);
  });
  bool hides = first != items.end() && first->blend == SDL_BLENDMODE_NONE && writesItsWholeRect(*first);
  for (const SDL_Rect& part : hides ? partsOutside(rect, first->rect) : std::vector<SDL_Rect>{rect}) {
    fillOpaque(target, part, rect, {0, 0, 0, SDL_ALPHA_OPAQUE});
  }
  for (auto item = first; item != items.end(); ++item) {
    if (!SDL_HasIntersection(&item->rect, &rect)) continue;
    if (item->texture == nullptr && item->blend == SDL_BLENDMODE_NONE) {
      fillOpaque(target, item->rect, rect, item->colour);
    } else {
      drawItem(*item);
    }
  }
  SDL_RenderSetClipRect(renderer, nullptr);
}

// The frame's draw list onto the renderer's target: whole on black, or only
// in the rectangles whose pixels differ from the list last shown, clipped
// to each. The rectangles drawn: the whole picture when whole, none when
// nothing changed. `target` as for drawListIn.
std::vector<SDL_Rect> drawFrameChanges(bool whole, SDL_Surface* target) {
  if (whole) {
    drawWholeList(drawList);
    return {PICTURE};
  }
  std::vector<SDL_Rect> rects = changedRects();
  for (const SDL_Rect& rect : rects) drawListIn(drawList, rect, target);
  return rects;
}

// The frame's draw list becomes the list shown; the next frame records anew.
void keepDrawList() {
  shownList.swap(drawList);
  drawList.clear();
}
