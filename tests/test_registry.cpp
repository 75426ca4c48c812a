// The asset registry: its lookup rule, the textures start-up makes, and the
// three texture makers, read back pixel by pixel.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>

#include "harness.h"

namespace fs = std::filesystem;

// Reads textures back as 32-bit ARGB pixels and compares them with pictures built separately
// through SDL, SDL_image and SDL_ttf, or with pixel lists written out by hand. Tests that need the
// renderer, the fonts or the texture map call startGame() first, and the textures in that map stay
// the game's while each test destroys the ones it made. The tables below list what start-up must
// put in the map; the recolouring tests instead write small PNGs to a temporary folder, mostly
// checking the format they load back as before running the maker on them. Failures that end the
// process are tried in a child process, so the test run itself goes on.
constexpr SDL_Color RED{255, 0, 0, 255};

// Two textures hold the same picture: same size, same pixels.
static void expectSamePicture(SDL_Texture* shown, SDL_Texture* expected, const std::string& what) {
  int w = 0, h = 0, ew = 0, eh = 0;
  std::vector<Uint32> a = readTexture(shown, w, h);
  std::vector<Uint32> b = readTexture(expected, ew, eh);
  // The pixel vectors carry no shape, so the sizes are compared as well: a 2x3 and a 3x2 picture
  // of one colour have equal vectors. The check for a positive area keeps two empty pictures from
  // passing as equal.
  EXPECT_EQ(w, ew) << what;
  EXPECT_EQ(h, eh) << what;
  EXPECT_GT(w * h, 0) << what;
  EXPECT_TRUE(a == b) << what << ": the pixels differ";
}

// ---------------------------------------------------------------------------
// The lookup rule
// ---------------------------------------------------------------------------

TEST(Registry, LookingUpAMissingKeyInsertsANullEntryThatStays) {
  startGame();
  // count() looks without inserting, so it can show that the key is absent. The operator[] on the
  // next line is itself what creates the null entry.
  ASSERT_EQ(textures.count("FPS"), 0u);
  EXPECT_EQ(textures["FPS"], nullptr);  // before the first frame makes it
  EXPECT_EQ(textures.count("FPS"), 1u);
  runFrames(1);
  EXPECT_NE(textures["FPS"], nullptr);  // made under the same entry

  std::vector<Uint32> before = readScreen();
  // Marker values: if the draw wrote zero or some real size into these shared variables, the
  // checks after it would notice.
  queryW = 7;
  queryH = 9;
  drawNatural("Nothing Here", 400, 300);
  paintDrawList();
  EXPECT_EQ(queryW, 7);  // the failed size query leaves them alone
  EXPECT_EQ(queryH, 9);
  EXPECT_TRUE(readScreen() == before) << "a missing texture drew something";
  EXPECT_EQ(textures.count("Nothing Here"), 1u);
  EXPECT_EQ(textures["Nothing Here"], nullptr);

  // The counterpart with a texture that exists. No paintDrawList() comes before the checks, so
  // they hold only if drawNatural() stores the size at the call itself.
  drawNatural("RedHeart", 400, 300);
  int w = 0, h = 0;
  SDL_QueryTexture(textures["RedHeart"], nullptr, nullptr, &w, &h);
  EXPECT_EQ(queryW, w);
  EXPECT_EQ(queryH, h);
}

// ---------------------------------------------------------------------------
// The textures of start-up
// ---------------------------------------------------------------------------

struct ImageFile {
  const char* key;
  // Relative to the working directory, so the tests have to run where resources/ can be found.
  const char* path;
};

// Pictures that must match their files exactly. These 21 entries, the 2 recoloured ones and the 15
// labels make the 38 keys counted below, so a new start-up texture needs a row in one of the
// tables and a new total.
const ImageFile IMAGES[] = {
    {"actbt_0", "resources/Sprites/UI/Buttons/actbt_0.png"},
    {"actbt_1", "resources/Sprites/UI/Buttons/actbt_1.png"},
    {"fightbt_0", "resources/Sprites/UI/Buttons/fightbt_0.png"},
    {"fightbt_1", "resources/Sprites/UI/Buttons/fightbt_1.png"},
    {"itembt_0", "resources/Sprites/UI/Buttons/itembt_0.png"},
    {"itembt_1", "resources/Sprites/UI/Buttons/itembt_1.png"},
    {"mercybt_0", "resources/Sprites/UI/Buttons/mercybt_0.png"},
    {"mercybt_1", "resources/Sprites/UI/Buttons/mercybt_1.png"},
    {"spr_target_0", "resources/Sprites/UI/Battle/spr_target_0.png"},
    {"spr_targetchoice_0", "resources/Sprites/UI/Battle/spr_targetchoice_0.png"},
    {"spr_targetchoice_1", "resources/Sprites/UI/Battle/spr_targetchoice_1.png"},
    {"spr_slice_o_0", "resources/Sprites/UI/Battle/spr_slice_o_0.png"},
    {"spr_slice_o_1", "resources/Sprites/UI/Battle/spr_slice_o_1.png"},
    {"spr_slice_o_2", "resources/Sprites/UI/Battle/spr_slice_o_2.png"},
    {"spr_slice_o_3", "resources/Sprites/UI/Battle/spr_slice_o_3.png"},
    {"spr_slice_o_4", "resources/Sprites/UI/Battle/spr_slice_o_4.png"},
    {"spr_slice_o_5", "resources/Sprites/UI/Battle/spr_slice_o_5.png"},
    {"spr_gameoverbg_0", "resources/Sprites/UI/spr_gameoverbg_0.png"},
    {"kr", "resources/Sprites/UI/kr.png"},
    {"spr_hpname_0", "resources/Sprites/UI/spr_hpname_0.png"},
    {"GermanyR1", "resources/Sprites/Germany/GermanyR1.png"},
};

// Kept apart from IMAGES because white pixels change on loading, so a plain comparison with the
// file would fail.
const ImageFile RECOLOURED[] = {
    {"miss", "resources/Sprites/miss.png"},
    {"RedHeart", "resources/Sprites/qz-heart.png"},
};

struct Label {
  const char* key;
  const char* text;
  // The second index into fonts[FONT_NAME]. A size with no font there makes the label test's own
  // rendering return null and stop that test.
  int size;
};

// attackText and actText show one text under two keys, so both entries are needed. The runs of
// spaces belong to key and text alike: "PAGE   1" has three, and a key with one space would be a
// different entry.
const Label LABELS[] = {
    {"attackText", "*   德国球", 24},
    {"actText", "*   德国球", 24},
    {"mercyText", "*   饶恕", 24},
    {"*Text", "*   ", 30},
    {"*Red Bayberry", "*   杨梅", 24},
    {"*Chicken Soup", "*   (毒)鸡汤", 24},
    {"*California Prune", "*   加州西梅", 24},
    {"*Chocolate", "*   德福", 24},
    {"*Bird Jam", "*   鹰酱", 24},
    {"*Apple", "*   苹果", 24},
    {"*Sausage", "*   炭烧烤肠", 24},
    {"*Milk", "*   牛奶", 24},
    {"PAGE   1", "PAGE   1", 30},
    {"PAGE   2", "PAGE   2", 30},
    {"CHARA   LV  19", "CHARA   LV  19", 24},
};

// No frame is run before the keys are read, because the first frame adds "FPS" and would make the
// total 39.
TEST(StartupTextures, ThirtyEightTexturesUnderTheirKeys) {
  startGame();
  std::vector<std::string> expected;
  for (const ImageFile& image : IMAGES) expected.push_back(image.key);
  for (const ImageFile& image : RECOLOURED) expected.push_back(image.key);
  for (const Label& label : LABELS) expected.push_back(label.key);
  ASSERT_EQ(expected.size(), 38u);
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> keys;
  // Walks the map instead of indexing it by the expected keys: operator[] would insert a missing
  // key and hide its absence, and an extra key would go unseen.
  for (auto& [key, texture] : textures) {
    keys.push_back(key);
    EXPECT_NE(texture, nullptr) << key;
  }
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, expected);
}

TEST(StartupTextures, ImagesHoldThePicturesOfTheirFiles) {
  startGame();
  for (const ImageFile& image : IMAGES) {
    SDL_Surface* surface = IMG_Load(image.path);
    ASSERT_NE(surface, nullptr) << image.path;
    // Made with the game's own renderer, so both pictures take the same way from surface to
    // texture. The texture holds its own copy of the pixels, which lets the surface be freed at
    // once.
    SDL_Texture* expected = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    expectSamePicture(textures[image.key], expected, image.key);
    SDL_DestroyTexture(expected);
  }
}

// The item grid finds a label by the key the inventory holds, so each label
// must show its own text, spaces and all.
TEST(StartupTextures, LabelsShowTheirTextsUnderTheirKeys) {
  startGame();
  for (const Label& label : LABELS) {
    // Uses the label's own font size and text, so a wrong size or a lost space generally changes
    // the width and already fails the size comparison.
    SDL_Surface* surface = TTF_RenderUTF8_Blended(fonts[FONT_NAME][label.size], label.text,
                                                  SDL_Color{255, 255, 255, 255});
    ASSERT_NE(surface, nullptr) << label.key;
    SDL_Texture* expected = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    expectSamePicture(textures[label.key], expected, label.key);
    SDL_DestroyTexture(expected);
  }
  // Goes by inventory name, not by label: an item spelled differently from its label's key, even
  // by one space, would find a null entry here.
  for (const std::string& item : inventory) EXPECT_NE(textures[item], nullptr) << item;
}

// Handed an alpha byte of 0, the labels and the FPS line still show opaque
// white: white wherever anything shows, fully opaque at the glyphs' cores.
TEST(StartupTextures, LabelsAndFpsLineAreOpaqueWhite) {
  startGame();
  runFrames(1);
  // "FPS" is in no start-up table; its texture exists only because a frame has run.
  std::vector<std::string> keys = {"FPS"};
  for (const Label& label : LABELS) keys.push_back(label.key);
  for (const std::string& key : keys) {
    int w = 0, h = 0;
    std::vector<Uint32> pixels = readTexture(textures[key], w, h);
    ASSERT_FALSE(pixels.empty()) << key;
    Uint32 maxAlpha = 0;
    int shown = 0;
    for (Uint32 p : pixels) {
      // A fully transparent pixel shows no colour, so its colour bits are not held to white.
      if ((p >> 24) == 0) continue;
      shown++;
      maxAlpha = std::max(maxAlpha, p >> 24);
      // Masks off the alpha: a glyph's soft edge such as 0x80FFFFFF still counts as white, while
      // its alpha of 128 only takes part in the maximum.
      EXPECT_EQ(p & 0xFFFFFFu, 0xFFFFFFu) << key << ": not white";
    }
    EXPECT_GT(shown, 0) << key << " shows nothing";
    // Edge pixels are only partly covered, so just the highest alpha has to reach 255.
    EXPECT_EQ(maxAlpha, 255u) << key;
  }
  // And on screen: the FPS line's brightest pixel is pure white over black.
  std::vector<Uint32> screen = readScreen();
  int w = 0, h = 0;
  SDL_QueryTexture(textures["FPS"], nullptr, nullptr, &w, &h);
  int white = 0;
  // Searches the top left corner of the screen, over an area the size of the FPS texture.
  for (int y = 0; y < h; y++) {
    // The screen is 800 pixels wide and stored row by row, so x 5, y 2 is index 1605. The
    // comparison adds 1 for each pure white pixel.
    for (int x = 0; x < w; x++) white += screen[static_cast<size_t>(y * 800 + x)] == 0xFFFFFFFFu;
  }
  EXPECT_GT(white, 0);
}

// The start-up pictures recoloured to red: every opaque white pixel of the
// file is opaque red in the texture, every other pixel as in the file.
TEST(StartupTextures, MissAndHeartHaveTheirWhiteTurnedRed) {
  startGame();
  for (const ImageFile& image : RECOLOURED) {
    SDL_Surface* loaded = IMG_Load(image.path);
    ASSERT_NE(loaded, nullptr);
    // Brings the file's pixels to the layout that readTexture() gives, whatever format the PNG
    // has, so that whole values can be compared.
    SDL_Surface* file = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    int w = 0, h = 0;
    std::vector<Uint32> pixels = readTexture(textures[image.key], w, h);
    ASSERT_EQ(w, file->w);
    ASSERT_EQ(h, file->h);
    int reds = 0;
    for (int y = 0; y < h; y++) {
      for (int x = 0; x < w; x++) {
        // The pitch is in bytes and may include padding, so it is divided by 4 to step in pixels:
        // with a pitch of 80, row 2 starts at index 40. The texture's vector is packed and steps
        // by w instead.
        Uint32 was = static_cast<Uint32*>(file->pixels)[y * file->pitch / 4 + x];
        Uint32 expected = was == 0xFFFFFFFFu ? 0xFFFF0000u : was;
        reds += was == 0xFFFFFFFFu;
        Uint32 is = pixels[static_cast<size_t>(y * w + x)];
        // For an invisible pixel only the alpha is compared, since its colour bits make no
        // difference on screen.
        if ((expected >> 24) == 0) {
          EXPECT_EQ(is >> 24, 0u) << image.key << " at " << x << "," << y;
        } else {
          EXPECT_EQ(is, expected) << image.key << " at " << x << "," << y;
        }
      }
    }
    // Without any white in the file, the loop above would pass even if nothing were recoloured.
    EXPECT_GT(reds, 0) << image.key << " has no white to recolour";
    SDL_FreeSurface(file);
  }
}

// ---------------------------------------------------------------------------
// The recolouring maker on pictures written for the test
// ---------------------------------------------------------------------------

// Writes an RGBA PNG of the 0xAARRGGBB pixels, w wide.
static std::string writeRgbaPng(const fs::path& path, int w, const std::vector<Uint32>& pixels) {
  // The height follows from the count: 9 pixels at width 3 make 3 rows. The count should be a
  // multiple of w, as a leftover part of a row is dropped: 7 pixels at width 3 make 2 rows and
  // lose the last one.
  int h = static_cast<int>(pixels.size()) / w;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      Uint32 p = pixels[static_cast<size_t>(y * w + x)];
      // Each cast keeps the low byte after the shift, so 0xFF112233 gives red 0x11, green 0x22,
      // blue 0x33 and alpha 0xFF. SDL_MapRGBA then puts them in the surface's own channel order.
      static_cast<Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] =
          SDL_MapRGBA(surface->format, static_cast<Uint8>(p >> 16), static_cast<Uint8>(p >> 8),
                      static_cast<Uint8>(p), static_cast<Uint8>(p >> 24));
    }
  }
  // IMG_SavePNG returns 0 on success. ASSERT cannot be used here, because it returns without a
  // value and this function returns a string.
  EXPECT_EQ(IMG_SavePNG(surface, path.string().c_str()), 0) << SDL_GetError();
  SDL_FreeSurface(surface);
  return path.string();
}

// The pixel format SDL_image gives the file, or 0 if it cannot be loaded; SDL_FreeSurface accepts
// the null surface of that case. Tests use it to make sure that a picture reaches the maker in the
// format they mean to try.
static Uint32 loadedFormat(const std::string& path) {
  SDL_Surface* surface = IMG_Load(path.c_str());
  Uint32 format = surface == nullptr ? 0 : surface->format->format;
  SDL_FreeSurface(surface);
  return format;
}

// Runs the recolouring maker and returns a copy of the pixels, with the size in w and h. The
// texture is destroyed here, so callers have nothing to free.
static std::vector<Uint32> recolouredPixels(const std::string& path, SDL_Color colour, int& w,
                                            int& h) {
  SDL_Texture* texture = loadRecolouredTexture(path, colour);
  std::vector<Uint32> pixels = readTexture(texture, w, h);
  SDL_DestroyTexture(texture);
  return pixels;
}

// The arguments are red, green, blue, alpha. HALF_WHITE and OFF_WHITE each differ from opaque
// white in a single channel, alpha 128 and red 254, so a maker that ignored alpha or allowed a
// tolerance would be caught.
const Uint32 OPAQUE_WHITE = argb(255, 255, 255, 255);
const Uint32 HALF_WHITE = argb(255, 255, 255, 128);
const Uint32 OFF_WHITE = argb(254, 255, 255, 255);
const Uint32 CLEAR_WHITE = argb(255, 255, 255, 0);
const Uint32 OPAQUE_BLACK = argb(0, 0, 0, 255);
const Uint32 OPAQUE_RED = argb(255, 0, 0, 255);

TEST(Recolouring, OnlyOpaqueWhiteTakesTheColour) {
  startGame();
  TempDir dir("kestrune-png");
  // Only entries 0, 6, 7 and 8 are opaque white and may change. The middle row ends in a white
  // whose blue is 254, so a near miss in the lowest byte is tried as well.
  const std::vector<Uint32> picture = {
      OPAQUE_WHITE, HALF_WHITE,   OFF_WHITE,     //
      CLEAR_WHITE,  OPAQUE_BLACK, argb(255, 255, 254, 255),
      OPAQUE_WHITE, OPAQUE_WHITE, OPAQUE_WHITE,  // the last row, of an odd height
  };
  std::string path = writeRgbaPng(dir.path / "mixed.png", 3, picture);
  ASSERT_EQ(loadedFormat(path), static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32));
  int w = 0, h = 0;
  std::vector<Uint32> pixels = recolouredPixels(path, RED, w, h);
  ASSERT_EQ(w, 3);
  ASSERT_EQ(h, 3);
  const std::vector<Uint32> expected = {
      OPAQUE_RED,  HALF_WHITE,   OFF_WHITE,  //
      CLEAR_WHITE, OPAQUE_BLACK, argb(255, 255, 254, 255),
      OPAQUE_RED,  OPAQUE_RED,   OPAQUE_RED,
  };
  for (size_t i = 0; i < expected.size(); i++) {
    if ((expected[i] >> 24) == 0) {
      EXPECT_EQ(pixels[i] >> 24, 0u) << "pixel " << i << " became visible";
    } else {
      EXPECT_EQ(pixels[i], expected[i]) << "pixel " << i;
    }
  }
}

TEST(Recolouring, TheColoursOwnAlphaIsNotUsed) {
  startGame();
  TempDir dir("kestrune-png");
  std::string path = writeRgbaPng(dir.path / "white.png", 2, {OPAQUE_WHITE, HALF_WHITE});
  int w = 0, h = 0;
  // The colour is blue with alpha 0. Copying it whole would turn the first pixel invisible; the
  // expected result takes only red, green and blue and keeps the pixel's own alpha of 255.
  std::vector<Uint32> pixels = recolouredPixels(path, SDL_Color{0, 0, 255, 0}, w, h);
  ASSERT_EQ(pixels.size(), 2u);
  EXPECT_EQ(pixels[0], argb(0, 0, 255, 255));
  EXPECT_EQ(pixels[1], HALF_WHITE);
}

TEST(Recolouring, EveryRowOfAnyHeightIsRecoloured) {
  startGame();
  TempDir dir("kestrune-png");
  // Twenty sizes, odd and even, down to a single pixel, so a loop that skips a last row or column,
  // or steps by the wrong row length, leaves white behind.
  for (int w : {1, 2, 3, 5}) {
    for (int h : {1, 2, 3, 7, 16}) {
      std::vector<Uint32> white(static_cast<size_t>(w * h), OPAQUE_WHITE);
      std::string name = std::to_string(w) + "x" + std::to_string(h) + ".png";
      std::string path = writeRgbaPng(dir.path / name, w, white);
      int tw = 0, th = 0;
      std::vector<Uint32> pixels = recolouredPixels(path, RED, tw, th);
      ASSERT_EQ(tw, w);
      ASSERT_EQ(th, h);
      for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
          EXPECT_EQ(pixels[static_cast<size_t>(y * w + x)], OPAQUE_RED)
              << name << " at " << x << "," << y;
        }
      }
    }
  }
}

// A picture without an alpha channel, or with a palette, is converted to 32
// bits first: its white turns red like any other.
TEST(Recolouring, RgbAndPalettePicturesAreConvertedFirst) {
  startGame();
  TempDir dir("kestrune-png");

  SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 3, 3, 24, SDL_PIXELFORMAT_RGB24);
  Uint8 rgbColours[3][3] = {{255, 255, 255}, {254, 255, 255}, {0, 0, 0}};
  for (int y = 0; y < 3; y++) {
    for (int x = 0; x < 3; x++) {
      // Three bytes to a pixel, with rows a pitch apart: the pitch may be more than the 9 bytes of
      // three pixels, so rows cannot be taken as packed.
      Uint8* p = static_cast<Uint8*>(rgb->pixels) + y * rgb->pitch + x * 3;
      // The colours run diagonally: row 0 is white, off-white, black, and row 1 is off-white,
      // black, white. A row read from the wrong offset therefore shows up as a wrong colour.
      const Uint8* c = rgbColours[(x + y) % 3];
      p[0] = c[0];
      p[1] = c[1];
      p[2] = c[2];
    }
  }
  std::string rgbPath = (dir.path / "rgb.png").string();
  ASSERT_EQ(IMG_SavePNG(rgb, rgbPath.c_str()), 0) << SDL_GetError();
  SDL_FreeSurface(rgb);
  // Makes sure that the PNG comes back without alpha; a file loaded as 32 bits would not try the
  // conversion.
  ASSERT_EQ(loadedFormat(rgbPath), static_cast<Uint32>(SDL_PIXELFORMAT_RGB24));

  SDL_Surface* indexed = SDL_CreateRGBSurfaceWithFormat(0, 3, 3, 8, SDL_PIXELFORMAT_INDEX8);
  // The same three colours in the same order as rgbColours, so index (x + y) % 3 draws the same
  // picture.
  SDL_Color palette[3] = {{255, 255, 255, 255}, {254, 255, 255, 255}, {0, 0, 0, 255}};
  SDL_SetPaletteColors(indexed->format->palette, palette, 0, 3);
  for (int y = 0; y < 3; y++) {
    for (int x = 0; x < 3; x++) {
      static_cast<Uint8*>(indexed->pixels)[y * indexed->pitch + x] = static_cast<Uint8>((x + y) % 3);
    }
  }
  std::string palettePath = (dir.path / "palette.png").string();
  ASSERT_EQ(IMG_SavePNG(indexed, palettePath.c_str()), 0) << SDL_GetError();
  SDL_FreeSurface(indexed);
  ASSERT_EQ(loadedFormat(palettePath), static_cast<Uint32>(SDL_PIXELFORMAT_INDEX8));

  // Indexed like both colour lists above, so one table serves both files: only entry 0, pure
  // white, turns red.
  const Uint32 expected[3] = {OPAQUE_RED, OFF_WHITE, OPAQUE_BLACK};
  for (const std::string& path : {rgbPath, palettePath}) {
    int w = 0, h = 0;
    std::vector<Uint32> pixels = recolouredPixels(path, RED, w, h);
    ASSERT_EQ(w, 3) << path;
    ASSERT_EQ(h, 3) << path;
    for (int y = 0; y < 3; y++) {
      for (int x = 0; x < 3; x++) {
        EXPECT_EQ(pixels[static_cast<size_t>(y * 3 + x)], expected[(x + y) % 3])
            << path << " at " << x << "," << y;
      }
    }
  }
}

TEST(Recolouring, KeepsTransparencyWhenDrawn) {
  startGame();
  TempDir dir("kestrune-png");
  std::string path = writeRgbaPng(dir.path / "hole.png", 2, {OPAQUE_WHITE, CLEAR_WHITE});
  SDL_Texture* texture = loadRecolouredTexture(path, RED);
  // Starts as a mode other than the expected one, so a query that failed and wrote nothing could
  // not pass.
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  SDL_GetTextureBlendMode(texture, &mode);
  EXPECT_EQ(mode, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, 0, 255, 0, 255);
  SDL_RenderClear(renderer);
  // As large as the texture, so it is drawn unscaled: the red pixel lands at x 10 and the clear
  // one at x 11.
  SDL_Rect at{10, 10, 2, 1};
  SDL_RenderCopy(renderer, texture, nullptr, &at);
  EXPECT_EQ(pixelAt(10, 10), OPAQUE_RED);
  EXPECT_EQ(pixelAt(11, 10), argb(0, 255, 0, 255));  // the green behind shows through
  SDL_DestroyTexture(texture);
}

// A picture that cannot be read ends the process as a missing image does,
// with SDL's error text on standard output.
TEST(Recolouring, UnreadablePictureExitsLikeAMissingImage) {
  startGame();
  TempDir dir("kestrune-png");
  std::string missing = (dir.path / "nothing.png").string();
  std::string garbage = (dir.path / "garbage.png").string();
  // The temporary stream closes at the end of this statement, so the bytes are written before the
  // child process opens the file.
  std::ofstream(garbage) << "not a picture";
  for (const std::string& path : {missing, garbage}) {
    // The block runs in a child process, and only its standard error is matched, which is why
    // standard output is redirected there. On POSIX a parent sees just the low eight bits of an
    // exit code, so -114514 arrives as 174; exitCodeAsSeen() gives the value to compare.
    EXPECT_EXIT(
        {
          leaksOnPurpose = true;
          dup2(STDERR_FILENO, STDOUT_FILENO);  // so that the printed text can be matched
          loadRecolouredTexture(path, RED);
        },
        ::testing::ExitedWithCode(exitCodeAsSeen(-114514)), ".+")
        << path;
  }
  // The loop accepts any text at all, since it covers two different failures. For the missing file
  // the text must also name it; the doubled backslash makes the dot literal in the pattern.
  EXPECT_EXIT(
      {
        leaksOnPurpose = true;
        dup2(STDERR_FILENO, STDOUT_FILENO);
        loadRecolouredTexture(missing, RED);
      },
      ::testing::ExitedWithCode(exitCodeAsSeen(-114514)), "nothing\\.png");
}

// ---------------------------------------------------------------------------
// The image and text makers
// ---------------------------------------------------------------------------

TEST(ImageMaker, LogsTheLoadedFileAndMakesItsTexture) {
  startGame();
  TempDir dir("kestrune-png");
  std::string path = writeRgbaPng(dir.path / "two.png", 2, {OPAQUE_BLACK, OPAQUE_WHITE});
  // Drops the lines logged so far, so the count of one belongs to this load alone.
  logLines.clear();
  SDL_Texture* texture = loadImageTexture(path);
  ASSERT_EQ(logLines.size(), 1u);
  EXPECT_EQ(logLines[0], "Loading picture file from " + path + " ......");
  int w = 0, h = 0;
  std::vector<Uint32> pixels = readTexture(texture, w, h);
  // The parentheses around the vector are needed: without them the preprocessor would take the
  // comma inside the braces as one between macro arguments.
  EXPECT_EQ(pixels, (std::vector<Uint32>{OPAQUE_BLACK, OPAQUE_WHITE}));  // white stays white
  SDL_DestroyTexture(texture);

  logLines.clear();
  texture = loadRecolouredTexture(path, RED);
  EXPECT_TRUE(logLines.empty()) << "the recolouring maker logs nothing";
  SDL_DestroyTexture(texture);
}

TEST(ImageMaker, MissingFileExitsWithItsCodeAndPrintsSdlsError) {
  startGame();
  EXPECT_EXIT(
      {
        leaksOnPurpose = true;
        dup2(STDERR_FILENO, STDOUT_FILENO);
        loadImageTexture("resources/none-such.png");
      },
      ::testing::ExitedWithCode(exitCodeAsSeen(-114514)), "none-such\\.png");
}

TEST(TextMaker, EmptyTextOrNoFontGivesNullAndTheGameGoesOn) {
  startGame();
  // Unlike the picture makers, this one answers input it cannot draw with null and does not end
  // the process, so its callers have to expect a null texture.
  EXPECT_EQ(makeTextTexture("", fonts[FONT_NAME][24], SDL_Color{255, 255, 255, 0}), nullptr);
  EXPECT_EQ(makeTextTexture("PAGE   1", nullptr, SDL_Color{255, 255, 255, 0}), nullptr);
  runFrames(3);  // still running
  // Exactly 3 shows that the count began at 0 after startGame() and that each of the frames was
  // really run.
  EXPECT_EQ(frameCount, 3);
}

TEST(TextMaker, AlphaByteZeroAndFullGiveTheSamePicture) {
  startGame();
  SDL_Texture* zero = makeTextTexture("92 / 92", fonts[FONT_NAME][24], SDL_Color{255, 255, 255, 0});
  SDL_Texture* full =
      makeTextTexture("92 / 92", fonts[FONT_NAME][24], SDL_Color{255, 255, 255, 255});
  // Neither texture is in the map, so the test destroys both itself.
  expectSamePicture(zero, full, "92 / 92");
  SDL_DestroyTexture(zero);
  SDL_DestroyTexture(full);
}

// ---------------------------------------------------------------------------
// Opening an asset file
// ---------------------------------------------------------------------------

// A device that reads for ever (Windows' NUL reads as empty, but is no file
// on disk either).
#ifdef _WIN32
const char* const ENDLESS_DEVICE = "NUL";
#else
// It exists and can be opened, so a check for existence alone would accept it, and reading it to
// its end would never finish.
const char* const ENDLESS_DEVICE = "/dev/zero";
#endif

TEST(AssetFile, ARegularFileOpensAndReadsItsBytes) {
  TempDir dir("kestrune-asset");
  std::string path = (dir.path / "bytes.wav").string();
  // Binary mode keeps the bytes as written on every platform, and the temporary stream closes
  // before the file is opened again.
  std::ofstream(path, std::ios::binary) << "RIFF0123";
  SDL_RWops* stream = openAssetFile(path, -9, "load the sound");
  // Nine zeroed bytes for eight read: the last stays 0 and ends the string that EXPECT_STREQ
  // compares.
  char bytes[9] = {};
  // With an object size of 1, the count SDL_RWread returns is a number of bytes.
  EXPECT_EQ(SDL_RWread(stream, bytes, 1, 8), 8u);
  EXPECT_STREQ(bytes, "RIFF0123");
  EXPECT_EQ(SDL_RWread(stream, bytes, 1, 8), 0u);  // and ends there
  SDL_RWclose(stream);
}

// The asset's own failure: its code, SDL's error text saying what the path
// is, and the line naming the step and the file. (A folder cannot even be
// opened on Windows, which SDL's text says instead.)
TEST(AssetFile, ADeviceOrAFolderEndsStartUpThroughTheAssetsFailure) {
  TempDir dir("kestrune-asset");
  // Each path with the text its failure must print. The device's pattern also fixes the order:
  // SDL's reason first, then the line with the step "load the sound" that was handed in.
  const std::pair<std::string, std::string> cases[] = {
      {ENDLESS_DEVICE, "Not a regular file: .+ is .+kestrune: could not load the sound "},
      {dir.path.string(), "kestrune: could not load the sound "}};
  for (const auto& [path, text] : cases) {
    // The -9 passed to openAssetFile() must come back as the exit code, seen as 247 on POSIX,
    // which shows that the caller chooses the code.
    EXPECT_EXIT(
        {
          leaksOnPurpose = true;
          dup2(STDERR_FILENO, STDOUT_FILENO);
          openAssetFile(path, -9, "load the sound");
        },
        ::testing::ExitedWithCode(exitCodeAsSeen(-9)), text)
        << path;
  }
}
