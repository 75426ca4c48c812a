// Sharp scaling: the game's scaling of the 800 x 600 picture against the
// reference written from its definition (reference_scale.cpp), pixel for
// pixel, at whole multiples, between them and below 1x; rectangles scaled
// alone equal the same part of the whole; the output pixels a changed
// rectangle of the picture touches are exactly those its scaled part holds;
// F10's steps on the screens most players have.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "harness.h"

namespace {

// A picture of random colours with flat blocks and one-pixel lines among
// them: every edge the scaling can meet.
std::vector<Uint32> testPicture() {
  std::mt19937 random(27);
  std::vector<Uint32> picture(800 * 600);
  for (int y = 0; y < 600; y++) {
    for (int x = 0; x < 800; x++) {
      Uint32 p = 0xFF000000u | (random() & 0xFFFFFF);
      if ((x / 7 + y / 5) % 3 == 0) p = 0xFF000000u | static_cast<Uint32>(x / 7 * 2654435761u >> 8 & 0xFFFFFF);
      picture[static_cast<size_t>(y * 800 + x)] = p;
    }
  }
  return picture;
}

// The whole output as the game scales it: black, the picture's area scaled.
std::vector<Uint32> gameShown(const std::vector<Uint32>& picture, int w, int h) {
  std::vector<Uint32> shown(static_cast<size_t>(w) * static_cast<size_t>(h), 0xFF000000u);
  SDL_Rect area = pictureAreaIn({w, h});
  scaleSharp(picture.data(), area, area, shown.data() + area.y * w + area.x, w);
  return shown;
}

struct Output {
  int w, h;
  SDL_Rect area;  // where the picture stands
  int multiple;   // wholeMultipleOf the area; 0 between multiples
};
const Output OUTPUTS[] = {
    {1920, 1080, {240, 0, 1440, 1080}, 0},  // 1080p: 1.8x
    {1366, 768, {171, 0, 1024, 768}, 0},    // laptops: 1.28x
    {3840, 2160, {480, 0, 2880, 2160}, 0},  // 4K fullscreen: 3.6x
    {2400, 1800, {0, 0, 2400, 1800}, 3},
    {1600, 1200, {0, 0, 1600, 1200}, 2},
    {800, 600, {0, 0, 800, 600}, 1},
    {1001, 701, {33, 0, 934, 701}, 0},       // a window dragged to an odd size
    {801, 601, {0, 0, 801, 600}, 0},
    {1200, 900, {0, 0, 1200, 900}, 0},      // F10's 1.5x
    {720, 576, {0, 18, 720, 540}, 0},        // below 1x
    {480, 320, {27, 0, 426, 320}, 0},
    {1, 1, {0, 0, 1, 1}, 0},
};

TEST(SharpScale, TheAreaIsTheLargest4By3SizeThatFits) {
  for (const Output& o : OUTPUTS) {
    SDL_Rect area = pictureAreaIn({o.w, o.h});
    EXPECT_TRUE(area.x == o.area.x && area.y == o.area.y && area.w == o.area.w && area.h == o.area.h)
        << o.w << " x " << o.h << ": " << area.w << " x " << area.h << " at " << area.x << ", " << area.y;
    EXPECT_EQ(wholeMultipleOf(area), o.multiple) << o.w << " x " << o.h;
  }
}

TEST(SharpScale, EqualsTheReferenceAtEverySize) {
  std::vector<Uint32> picture = testPicture();
  for (const Output& o : OUTPUTS) {
    EXPECT_EQ(differingPixels(gameShown(picture, o.w, o.h), referenceShown(picture, o.w, o.h)), 0)
        << o.w << " x " << o.h;
  }
}

// At a whole multiple every output pixel is its picture pixel, unblended.
TEST(SharpScale, WholeMultiplesAreExactSquares) {
  std::vector<Uint32> picture = testPicture();
  for (int k : {1, 2, 3}) {
    std::vector<Uint32> shown = gameShown(picture, 800 * k, 600 * k);
    int wrong = 0;
    for (int y = 0; y < 600 * k; y++) {
      for (int x = 0; x < 800 * k; x++) {
        wrong += shown[static_cast<size_t>(y * 800 * k + x)] != picture[static_cast<size_t>(y / k * 800 + x / k)];
      }
    }
    EXPECT_EQ(wrong, 0) << k << "x";
  }
}

// A changed rectangle of the picture changes output pixels only inside its
// scaled part, and an output rectangle scaled alone, from the picture
// pixels under it, equals the same part of the whole.
TEST(SharpScale, ARectangleChangesOnlyItsScaledPart) {
  std::vector<Uint32> picture = testPicture();
  const SDL_Rect parts[] = {{0, 0, 1, 1},     {325, 70, 150, 150}, {799, 599, 1, 1},
                            {141, 316, 19, 128}, {3, 400, 797, 7}, {0, 0, 800, 600}};
  for (const Output& o : {OUTPUTS[0], OUTPUTS[1], OUTPUTS[6], OUTPUTS[10]}) {
    std::vector<Uint32> before = referenceShown(picture, o.w, o.h);
    for (const SDL_Rect& part : parts) {
      std::vector<Uint32> changed = picture;
      for (int y = part.y; y < part.y + part.h; y++) {
        for (int x = part.x; x < part.x + part.w; x++) changed[static_cast<size_t>(y * 800 + x)] ^= 0x00FFFFFFu;
      }
      std::vector<Uint32> after = referenceShown(changed, o.w, o.h);
      SDL_Rect out = scaledPart(part, o.area);
      int outside = 0;
      for (int y = 0; y < o.h; y++) {
        for (int x = 0; x < o.w; x++) {
          SDL_Point p{x, y};
          size_t i = static_cast<size_t>(y * o.w + x);
          if (before[i] != after[i] && !SDL_PointInRect(&p, &out)) outside++;
        }
      }
      EXPECT_EQ(outside, 0) << o.w << " x " << o.h << ", part at " << part.x << ", " << part.y;

      // The scaled part alone, from only the picture pixels under it.
      SDL_Rect under = pictureUnder(out, o.area);
      std::vector<Uint32> only(800 * 600, 0xFF00FF00u);
      for (int y = under.y; y < under.y + under.h; y++) {
        for (int x = under.x; x < under.x + under.w; x++) {
          only[static_cast<size_t>(y * 800 + x)] = changed[static_cast<size_t>(y * 800 + x)];
        }
      }
      std::vector<Uint32> alone(static_cast<size_t>(out.w) * static_cast<size_t>(out.h));
      scaleSharp(only.data(), o.area, out, alone.data(), out.w);
      int wrong = 0;
      for (int y = 0; y < out.h; y++) {
        for (int x = 0; x < out.w; x++) {
          wrong += alone[static_cast<size_t>(y * out.w + x)] !=
                   after[static_cast<size_t>((out.y + y) * o.w + out.x + x)];
        }
      }
      EXPECT_EQ(wrong, 0) << o.w << " x " << o.h << ", part at " << part.x << ", " << part.y;
    }
  }
}

// F10's windowed sizes for the room a desktop leaves the window, and the
// step after each size (past the last: 1x).
TEST(WindowSteps, TheSizesThatFitTheDesktop) {
  struct Case {
    SDL_Point room;
    std::vector<SDL_Point> steps;
  };
  const Case cases[] = {
      {{1920, 1050}, {{800, 600}, {1200, 900}, {1400, 1050}}},
      {{1366, 740}, {{800, 600}, {986, 740}}},
      {{3840, 2130}, {{800, 600}, {1200, 900}, {1600, 1200}, {2400, 1800}, {2840, 2130}}},
      {{2560, 1410}, {{800, 600}, {1200, 900}, {1600, 1200}, {1880, 1410}}},
      {{1024, 768}, {{800, 600}, {1024, 768}}},
      {{800, 600}, {{800, 600}}},
      {{640, 480}, {{800, 600}}},  // 1x stays, as the window starts
  };
  for (const Case& c : cases) {
    std::vector<SDL_Point> steps = windowSteps(c.room);
    ASSERT_EQ(steps.size(), c.steps.size()) << c.room.x << " x " << c.room.y;
    for (size_t i = 0; i < steps.size(); i++) {
      EXPECT_EQ(steps[i].x, c.steps[i].x) << c.room.x << " x " << c.room.y << ", step " << i;
      EXPECT_EQ(steps[i].y, c.steps[i].y) << c.room.x << " x " << c.room.y << ", step " << i;
      SDL_Point after = nextWindowSize(steps[i], c.room);
      SDL_Point expected = i + 1 < steps.size() ? c.steps[i + 1] : c.steps[0];
      EXPECT_TRUE(after.x == expected.x && after.y == expected.y) << "after step " << i;
    }
    // A window the player sized between two steps goes to the one above.
    SDL_Point between{c.steps[0].x + 1, c.steps[0].y};
    SDL_Point next = nextWindowSize(between, c.room);
    SDL_Point expected = c.steps.size() > 1 ? c.steps[1] : c.steps[0];
    EXPECT_TRUE(next.x == expected.x && next.y == expected.y) << c.room.x << " x " << c.room.y;
  }
}

}  // namespace
