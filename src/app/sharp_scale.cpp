// Sharp scaling: the 800 x 600 picture shown at any size. The picture takes
// the largest 4:3 area that fits the output, centred on black. At a whole
// multiple k every pixel becomes an exact square of k x k. At any other size
// the picture is, in effect, enlarged nearest-pixel to the next whole
// multiple above the target and then averaged down to the target: each
// output pixel is the mean of the enlarged pixels under it, weighted by the
// area of each it covers. A nearest enlargement changes no area, so that is
// the same as taking the picture's own pixels under the output pixel, and
// that is how it is computed, exactly, in whole numbers:
//
//   along an axis of S picture pixels shown as T output pixels, output
//   pixel X covers [X * S, (X + 1) * S) and picture pixel i covers
//   [i * T, (i + 1) * T) (in units of 1 / T of a picture pixel); the weight
//   of i in X is the length of their overlap, and the weights of X sum to S;
//   a channel of output pixel (X, Y) is
//     floor((sum over i, j of wx(X, i) * wy(Y, j) * c(i, j) + 240000) / 480000)
//   with 480000 = 800 * 600: the mean, rounded half up.
//
// Edges inside the picture stay one output pixel wide at most (a blend of the
// two colours where an edge falls inside an output pixel), and no column or
// row is doubled unevenly. Below 1x the same formula averages the picture down.
#include <algorithm>

#include "game.h"

constexpr Uint32 OPAQUE_BLACK = 0xFF000000u;

// The weights of one axis for the output size they were made for.
struct AxisWeights {
  int size = 0;            // output pixels along the axis
  std::vector<int> first;  // per output pixel: its first picture pixel
  std::vector<int> start;  // and where its weights begin in `weight`
  std::vector<int> weight;
};
static AxisWeights columnWeights, rowWeights;
static std::vector<int> rowSums;  // scratch: an output row's weighted sums, per channel

SDL_Rect pictureAreaIn(SDL_Point output) {
  int w = std::max(1, std::min(output.x, output.y * PICTURE_W / PICTURE_H));
  int h = std::max(1, std::min(output.y, output.x * PICTURE_H / PICTURE_W));
  return {(output.x - w) / 2, (output.y - h) / 2, w, h};
}

int wholeMultipleOf(const SDL_Rect& area) {
  bool whole = area.w % PICTURE_W == 0 && area.h == area.w / PICTURE_W * PICTURE_H;
  return whole ? area.w / PICTURE_W : 0;
}

// The weights of an axis of `source` picture pixels shown as `target` ones.
static void makeWeights(AxisWeights& axis, int source, int target) {
  if (axis.size == target) return;
  axis = AxisWeights{};
  axis.size = target;
  for (long x = 0; x < target; x++) {
    long low = x * source, high = (x + 1) * source;
    long i = low / target;
    axis.first.push_back(static_cast<int>(i));
    axis.start.push_back(static_cast<int>(axis.weight.size()));
    for (; i * target < high; i++) {
      long overlap = std::min(high, (i + 1) * target) - std::max(low, i * target);
      axis.weight.push_back(static_cast<int>(overlap));
    }
  }
  axis.start.push_back(static_cast<int>(axis.weight.size()));
}

static int weightCount(const AxisWeights& axis, int x) { return axis.start[x + 1] - axis.start[x]; }

// The output pixels (0 to `size` - 1) a span of picture pixels [from, to)
// has a weight in, as [first, last + 1).
static void outputSpan(long from, long to, int source, int size, int& first, int& end) {
  first = static_cast<int>(from * size / source);
  end = static_cast<int>(std::min<long>(size, (to * size + source - 1) / source));
}

SDL_Rect scaledPart(const SDL_Rect& part, const SDL_Rect& area) {
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  outputSpan(part.x, part.x + part.w, PICTURE_W, area.w, x0, x1);
  outputSpan(part.y, part.y + part.h, PICTURE_H, area.h, y0, y1);
  return {area.x + x0, area.y + y0, x1 - x0, y1 - y0};
}

SDL_Rect pictureUnder(const SDL_Rect& out, const SDL_Rect& area) {
  makeWeights(columnWeights, PICTURE_W, area.w);
  makeWeights(rowWeights, PICTURE_H, area.h);
  int x = out.x - area.x, y = out.y - area.y;
  int right = columnWeights.first[x + out.w - 1] + weightCount(columnWeights, x + out.w - 1);
  int bottom = rowWeights.first[y + out.h - 1] + weightCount(rowWeights, y + out.h - 1);
  return {columnWeights.first[x], rowWeights.first[y], right - columnWeights.first[x],
          bottom - rowWeights.first[y]};
}

void scaleSharp(const Uint32* picture, const SDL_Rect& area, const SDL_Rect& out, Uint32* pixels,
                int pitch) {
  makeWeights(columnWeights, PICTURE_W, area.w);
  makeWeights(rowWeights, PICTURE_H, area.h);
  int left = out.x - area.x, top = out.y - area.y;
  std::vector<int>& sums = rowSums;
  sums.resize(static_cast<size_t>(out.w) * 3);
  for (int y = 0; y < out.h; y++) {
    std::fill(sums.begin(), sums.end(), 0);
    int row = rowWeights.first[top + y];
    for (int t = 0; t < weightCount(rowWeights, top + y); t++, row++) {
      int wy = rowWeights.weight[rowWeights.start[top + y] + t];
      const Uint32* source = picture + static_cast<size_t>(row) * PICTURE_W;
      for (int x = 0; x < out.w; x++) {
        int column = columnWeights.first[left + x];
        int r = 0, g = 0, b = 0;
        for (int u = 0; u < weightCount(columnWeights, left + x); u++, column++) {
          int wx = columnWeights.weight[columnWeights.start[left + x] + u];
          Uint32 p = source[column];
          r += wx * static_cast<int>(p >> 16 & 0xFF);
          g += wx * static_cast<int>(p >> 8 & 0xFF);
          b += wx * static_cast<int>(p & 0xFF);
        }
        sums[x * 3] += wy * r;
        sums[x * 3 + 1] += wy * g;
        sums[x * 3 + 2] += wy * b;
      }
    }
    constexpr int WHOLE = PICTURE_W * PICTURE_H, HALF = WHOLE / 2;
    Uint32* line = pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch);
    for (int x = 0; x < out.w; x++) {
      Uint32 r = static_cast<Uint32>((sums[x * 3] + HALF) / WHOLE);
      Uint32 g = static_cast<Uint32>((sums[x * 3 + 1] + HALF) / WHOLE);
      Uint32 b = static_cast<Uint32>((sums[x * 3 + 2] + HALF) / WHOLE);
      line[x] = OPAQUE_BLACK | r << 16 | g << 8 | b;
    }
  }
}
