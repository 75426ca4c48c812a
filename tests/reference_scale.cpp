// The sharp scaling as its definition reads, written apart from the game's
// own: the picture enlarged nearest-pixel to the next whole multiple k at or
// above the target, then each target pixel the mean of the enlarged pixels
// under it, weighted by the area it covers of each, rounded half up. Slow
// and plain, on purpose: it walks the enlarged pixels one by one.
#include "harness.h"

#include <algorithm>

namespace {

// The largest 4:3 area that fits, centred, at least 1 x 1: each side as long
// as the output's other side allows, in whole pixels.
SDL_Rect areaFor(int outW, int outH) {
  int w = outW, h = outH;
  if (static_cast<long>(outW) * 3 > static_cast<long>(outH) * 4) w = outH * 4 / 3;  // bars left and right
  if (static_cast<long>(outH) * 4 > static_cast<long>(outW) * 3) h = outW * 3 / 4;  // bars above and below
  w = std::max(w, 1);
  h = std::max(h, 1);
  return {(outW - w) / 2, (outH - h) / 2, w, h};
}

}  // namespace

std::vector<Uint32> referenceShown(const std::vector<Uint32>& frame, int outW, int outH) {
  SDL_Rect area = areaFor(outW, outH);
  // The smallest whole k with 800 k >= w and 600 k >= h.
  long k = 1;
  while (800 * k < area.w || 600 * k < area.h) k++;
  const long bigW = 800 * k, bigH = 600 * k;  // the enlarged picture
  std::vector<Uint32> shown(static_cast<size_t>(outW) * static_cast<size_t>(outH), 0xFF000000u);
  for (long y = 0; y < area.h; y++) {
    // Target row y covers enlarged rows [y * bigH / h, (y + 1) * bigH / h):
    // in units of 1 / h of an enlarged row, [y * bigH, (y + 1) * bigH).
    long top = y * bigH, bottom = (y + 1) * bigH;
    for (long x = 0; x < area.w; x++) {
      long left = x * bigW, right = (x + 1) * bigW;
      unsigned long long sum[3] = {0, 0, 0};
      for (long ey = top / area.h; ey * area.h < bottom; ey++) {
        long dy = std::min(bottom, (ey + 1) * area.h) - std::max(top, ey * area.h);
        for (long ex = left / area.w; ex * area.w < right; ex++) {
          long dx = std::min(right, (ex + 1) * area.w) - std::max(left, ex * area.w);
          Uint32 p = frame[static_cast<size_t>((ey / k) * 800 + ex / k)];
          unsigned long long weight = static_cast<unsigned long long>(dx * dy);
          sum[0] += weight * (p >> 16 & 0xFF);
          sum[1] += weight * (p >> 8 & 0xFF);
          sum[2] += weight * (p & 0xFF);
        }
      }
      unsigned long long whole = static_cast<unsigned long long>(bigW * bigH);
      Uint32 pixel = 0xFF000000u;
      for (int c = 0; c < 3; c++) pixel |= static_cast<Uint32>((sum[c] + whole / 2) / whole) << (16 - 8 * c);
      shown[static_cast<size_t>((area.y + y) * outW + area.x + x)] = pixel;
    }
  }
  return shown;
}
