// The asset registry: every texture, font, track and sound of the run, by key,
// and the routines that make textures from image files and from text.
#include <cmath>
#include <algorithm>
#include <charconv>
#include <climits>
#include <iterator>
#include <string_view>

#include "game.h"

std::unordered_map<std::string, SDL_Texture*> textures;
int64_t textRenders = 0;  // the box's text rendered, since start-up
std::map<std::string, std::map<int, TTF_Font*>> fonts;
std::map<std::string, Mix_Music*> musicTracks;
std::map<std::string, Mix_Chunk*> soundChunks;
std::map<std::string, ScaledCopy, std::less<>> scaledCopies;
bool fontSizesWanted[256] = {};

// ---------------------------------------------------------------------------
// The start-up asset table
// ---------------------------------------------------------------------------

struct AssetFile {
  const char* key;
  const char* path;
};

const AssetFile MUSIC_FILES[] = {
    {"1", "resources/Audio/mus_kestrune.ogg"},
    {"mus_gameover", "resources/Audio/mus_gameover.ogg"},
};

const char* const LOAD_MUSIC = "load the music";
const char* const LOAD_SOUND = "load the sound";
const char* const OPEN_FONT = "open the font";

const AssetFile SOUND_FILES[] = {
    {"slice", "resources/Sounds/slice.wav"},
    {"menumove", "resources/Sounds/menumove.wav"},
    {"menuconfirm", "resources/Sounds/menuconfirm.wav"},
    {"uifont", "resources/Sounds/Voices/uifont.wav"},
};

const char* const FONT_FILE = "resources/Sprites/UI/Fonts/defaultV2.ttf";

const AssetFile IMAGE_FILES[] = {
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

// Opaque white in these pictures turns red at start-up.
const AssetFile RED_IMAGE_FILES[] = {
    {"miss", "resources/Sprites/miss.png"},
    {"RedHeart", "resources/Sprites/qz-heart.png"},
};
constexpr SDL_Color RED{255, 0, 0, 255};
// The pictures before the recoloured ones, in makeStartupPicture's numbering.
constexpr int PLAIN_PICTURE_COUNT = static_cast<int>(std::size(IMAGE_FILES));

static_assert(std::size(MUSIC_FILES) == MUSIC_TRACK_COUNT);
static_assert(std::size(SOUND_FILES) == SOUND_EFFECT_COUNT);
static_assert(std::size(IMAGE_FILES) + std::size(RED_IMAGE_FILES) == STARTUP_PICTURE_COUNT);

// Every "*" is followed by three spaces. The item labels are made from the
// item table, after the first four of these and before the last three.
const TextLabel TEXT_LABELS[7] = {
    {"attackText", "*   德国球", LABEL_SIZE},
    {"actText", "*   德国球", LABEL_SIZE},
    {"mercyText", "*   饶恕", LABEL_SIZE},
    {"*Text", "*   ", BOX_SIZE},
    {"PAGE   1", "PAGE   1", BOX_SIZE},
    {"PAGE   2", "PAGE   2", BOX_SIZE},
    {"CHARA   LV  19", "CHARA   LV  19", LABEL_SIZE},
};
constexpr int LABELS_BEFORE_ITEMS = 4;
// The labels hand the text renderer an alpha byte of 0, which it draws fully
// opaque: every pixel's alpha is the glyph coverage alone.
constexpr SDL_Color LABEL_WHITE{255, 255, 255, 0};

// Sound and music files larger than these are refused before anything is
// decoded: a sound is decoded whole into memory at once (a sound claiming
// 1.5 GB took 3 GB and crashed inside the mixer), and no music needs more.
// The game's largest track, mus_kestrune.ogg, is 689,815 bytes, its largest
// sound, slice.wav, 13,274.
constexpr Sint64 LARGEST_MUSIC_BYTES = Sint64{64} << 20;  // over an hour of Ogg Vorbis
constexpr Sint64 LARGEST_SOUND_BYTES = Sint64{16} << 20;  // over a minute and a half of CD sound

// A sound is decoded whole into the mixer's format when it loads (22050 Hz,
// 16 bits, stereo: 88,200 bytes a second; in a browser at the browser's
// rate, often 48000 Hz), and a small file can hold a long sound: 15 MB of
// 8-bit mono at 1000 Hz plays over four hours, 1.4 GB once decoded. A sound
// that would decode to more than this is refused before the mixer decodes
// it. The game's longest sound, slice.wav (0.3 s), decodes to 26,460 bytes.
constexpr Sint64 LARGEST_DECODED_SOUND_BYTES = Sint64{64} << 20;  // 12 minutes at 22050 Hz

// A font file larger than this is refused before it is opened. The font is
// read as its glyphs are drawn, not whole, but nothing needs a larger one:
// the game's font is 18,556 bytes, and a font with every Chinese character
// some 10 to 20 MB.
constexpr Sint64 LARGEST_FONT_BYTES = Sint64{64} << 20;

// After a decoder's load: a load the read bound stopped is refused as a
// damaged file, with the bound's own words in place of the decoder's.
static bool readWasStopped(const std::string& path) {
  if (!assetReadStopped) return false;
  SDL_SetError("Read too far: %s was read more than twice over while loading, as a damaged "
               "file is (data after its end?)",
               path.c_str());
  return true;
}

// With no audio device at all the music and sounds stay null (playing a null
// one does nothing), but a file that cannot be read still ends start-up.
void loadMusicTrack(int index) {
  const AssetFile& file = MUSIC_FILES[index];
  SDL_RWops* stream = openBoundedAssetFile(file.path, EXIT_MUSIC, LOAD_MUSIC, LARGEST_MUSIC_BYTES);
  if (!audioDeviceOpen) {
    SDL_RWclose(stream);
    musicTracks[file.key] = nullptr;
    return;
  }
  Mix_Music* music = Mix_LoadMUS_RW(stream, 1);
  if (music != nullptr) endReadBound(stream);  // read on as it plays
  if (readWasStopped(file.path)) {
    Mix_FreeMusic(music);
    music = nullptr;
  }
  if (music == nullptr) fatalFileError(EXIT_MUSIC, LOAD_MUSIC, file.path);
  musicTracks[file.key] = music;
}

// The mixer reads a sound as a WAV when it begins as one, and any other kind
// through its music decoders.
static bool startsAsWav(SDL_RWops* stream) {
  char magic[4] = {};
  size_t read = SDL_RWread(stream, magic, 1, sizeof magic);
  SDL_RWseek(stream, 0, RW_SEEK_SET);
  std::string_view start(magic, read);
  return start == "RIFF" || start == "WAVE";
}

// Ends start-up as a sound that cannot be loaded does, SDL's error text set.
[[noreturn]] static void refuseSound(SDL_RWops* stream, const std::string& path) {
  SDL_RWclose(stream);
  fatalFileError(EXIT_SOUND, LOAD_SOUND, path);
}

// How long the sound in the stream plays, in seconds, as the mixer will
// decode it: a WAV's samples as SDL's WAV reader gives them to the mixer
// (at the file's own rate: at most four times the file's size), any other
// kind's length as its decoder tells it (Ogg Vorbis: the position its last
// page gives). A file that cannot be read as a sound, or whose decoder
// cannot tell its length, ends start-up.
static double soundSeconds(SDL_RWops* stream, const std::string& path) {
  if (startsAsWav(stream)) {
    SDL_AudioSpec wavFormat{};
    Uint8* samples = nullptr;
    Uint32 bytes = 0;
    bool read = SDL_LoadWAV_RW(stream, 0, &wavFormat, &samples, &bytes) != nullptr;
    SDL_FreeWAV(samples);
    if (readWasStopped(path) || !read) refuseSound(stream, path);
    Uint32 frameBytes = SDL_AUDIO_BITSIZE(wavFormat.format) / 8 * wavFormat.channels;
    return static_cast<double>(bytes / frameBytes) / wavFormat.freq;
  }
  Mix_Music* music = Mix_LoadMUS_RW(stream, 0);
  bool read = music != nullptr;
  double seconds = read ? Mix_MusicDuration(music) : -1;
  Mix_FreeMusic(music);
  if (readWasStopped(path) || !read) refuseSound(stream, path);
  if (seconds < 0) {
    SDL_SetError("Sound of unknown length: %s is of a kind whose decoder cannot tell how long it "
                 "plays",
                 path.c_str());
    refuseSound(stream, path);
  }
  return seconds;
}

// Ends start-up unless the sound decodes to no more than
// LARGEST_DECODED_SOUND_BYTES in the mixer's format; leaves the stream at
// its start, with its whole read bound, for the mixer to decode.
static void refuseLongSounds(SDL_RWops* stream, const std::string& path) {
  double seconds = soundSeconds(stream, path);
  int rate = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&rate, &format, &channels);
  double bytes = std::round(seconds * rate) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
  if (!(bytes <= static_cast<double>(LARGEST_DECODED_SOUND_BYTES))) {  // NaN too
    SDL_SetError("Sound too long: %s plays %.0f seconds, %.0f bytes once decoded, more than %lld",
                 path.c_str(), seconds, bytes, static_cast<long long>(LARGEST_DECODED_SOUND_BYTES));
    refuseSound(stream, path);
  }
  rewindBoundedRead(stream);
}

void loadSoundEffect(int index) {
  const AssetFile& file = SOUND_FILES[index];
  SDL_RWops* stream = openBoundedAssetFile(file.path, EXIT_SOUND, LOAD_SOUND, LARGEST_SOUND_BYTES);
  if (!audioDeviceOpen) {
    SDL_RWclose(stream);
    soundChunks[file.key] = nullptr;
    return;
  }
  refuseLongSounds(stream, file.path);
  Mix_Chunk* chunk = Mix_LoadWAV_RW(stream, 1);
  if (readWasStopped(file.path)) {
    Mix_FreeChunk(chunk);
    chunk = nullptr;
  }
  if (chunk == nullptr) fatalFileError(EXIT_SOUND, LOAD_SOUND, file.path);
  soundChunks[file.key] = chunk;
}

void openFonts() {
  for (int size = 0; size < 256; size++) {
    if (!fontSizesWanted[size]) continue;
    SDL_RWops* stream = openBoundedAssetFile(FONT_FILE, EXIT_FONT, OPEN_FONT, LARGEST_FONT_BYTES);
    TTF_Font* font = TTF_OpenFontRW(stream, 1, size);
    if (font != nullptr) endReadBound(stream);  // the glyphs are read as they are drawn
    if (readWasStopped(FONT_FILE)) {
      TTF_CloseFont(font);
      font = nullptr;
    }
    if (font == nullptr) fatalFileError(EXIT_FONT, OPEN_FONT, FONT_FILE);
    fonts[FONT_NAME][size] = font;
  }
}

static void makeTextLabels(int first, int end) {
  for (int i = first; i < end; i++) {
    const TextLabel& label = TEXT_LABELS[i];
    textures[label.key] = makeTextTexture(label.text, fonts[FONT_NAME][label.size], LABEL_WHITE);
  }
}

void makeStartupPicture(int index) {
  if (index < PLAIN_PICTURE_COUNT) {
    const AssetFile& file = IMAGE_FILES[index];
    textures[file.key] = loadImageTexture(file.path);
  } else {
    const AssetFile& file = RED_IMAGE_FILES[index - PLAIN_PICTURE_COUNT];
    textures[file.key] = loadRecolouredTexture(file.path, RED);
  }
}

void makeStartupLabels() {
  makeTextLabels(0, LABELS_BEFORE_ITEMS);
  for (const Item& item : ITEMS) {
    textures[item.key] = makeTextTexture(item.label, fonts[FONT_NAME][LABEL_SIZE], LABEL_WHITE);
  }
  makeTextLabels(LABELS_BEFORE_ITEMS, 7);
}

// ---------------------------------------------------------------------------
// Texture makers
// ---------------------------------------------------------------------------

// A picture is refused, before it is decoded, when its header claims more
// than this many pixels on a side: every picture of the game is far smaller
// (the largest, the game-over background, is 600 x 212), and the PNG decoder
// crashes on a 24000 x 24000 one. Every size product below then fits an int.
constexpr Uint32 LARGEST_PICTURE_SIDE = 4096;
// Ends start-up, as a picture that cannot be loaded does, unless the file
// opens as a PNG whose header claims no side beyond the limit. Every picture
// of the game is a PNG, and only the PNG decoder is used: a picture of
// another kind under a .png name (a BMP, GIF, TIFF, JPEG or SVG, whose
// decoders would take any size it claims) is refused before anything is
// decoded. Leaves the file read from its start.
static void refuseAllButSmallPngs(SDL_RWops* file, const std::string& path, const char* step) {
  PngHeader header = readPngHeader(file);
  if (!header.png) {
    SDL_RWclose(file);
    SDL_SetError("Not a PNG picture: %s does not begin as a PNG file does", path.c_str());
    fatalFileError(EXIT_PICTURE, step, path);
  }
  if (header.w > LARGEST_PICTURE_SIDE || header.h > LARGEST_PICTURE_SIDE) {
    SDL_RWclose(file);
    SDL_SetError("Picture too large: %s is %u x %u pixels, more than %u on a side", path.c_str(),
                 header.w, header.h, LARGEST_PICTURE_SIDE);
    fatalFileError(EXIT_PICTURE, step, path);
  }
}

// The picture decoded by the PNG decoder alone, after the checks above; a
// file that cannot be opened, is no regular file or cannot be decoded ends
// start-up the same way.
static SDL_Surface* loadPngPicture(const std::string& path, const char* step) {
  SDL_RWops* file = openAssetFile(path, EXIT_PICTURE, step);
  refuseAllButSmallPngs(file, path, step);
  SDL_Surface* surface = IMG_LoadPNG_RW(file);
  SDL_RWclose(file);
  if (surface == nullptr) fatalFileError(EXIT_PICTURE, step, path);
  return surface;
}

// The alpha values a 32-bit picture holds: whether any pixel is partly
// transparent, and whether any is fully transparent.
struct AlphaSeen {
  bool partial;
  bool clear;
};

static AlphaSeen alphaSeen(SDL_Surface* surface) {
  Uint32 opaque = surface->format->Amask;
  if (surface->format->BytesPerPixel != 4 || opaque == 0) return {true, true};  // not looked at
  if (SDL_LockSurface(surface) != 0) return {true, true};
  AlphaSeen seen{false, false};
  for (int y = 0; y < surface->h && !seen.partial; y++) {
    const Uint32* row = pixelRow(surface, y);
    for (int x = 0; x < surface->w; x++) {
      Uint32 alpha = row[x] & opaque;
      seen.clear = seen.clear || alpha == 0;
      seen.partial = seen.partial || (alpha != 0 && alpha != opaque);
    }
  }
  SDL_UnlockSurface(surface);
  return seen;
}

// The software renderer blends a picture whose channels are in the window's
// order (ARGB) with a faster routine than one in the PNG loader's order
// (ABGR). The two round partly transparent pixels differently, so only a
// picture whose every pixel is fully opaque or fully transparent is put in
// the window's order: it looks the same either way. Returns the surface to
// use; the one given is freed when it was converted.
static SDL_Surface* inWindowChannelOrder(SDL_Surface* surface, AlphaSeen seen) {
  if (surface->format->format != SDL_PIXELFORMAT_ABGR8888 || seen.partial) return surface;
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  if (converted == nullptr) return surface;
  SDL_FreeSurface(surface);
  return converted;
}

const char* const LOAD_PICTURE = "load the picture";
const char* const MAKE_TEXTURE = "make a texture of the picture";
const char* const LOAD_RECOLOURED = "load the picture to recolour";

SDL_Texture* loadImageTexture(std::string path) {
  SDL_Surface* surface = loadPngPicture(path, LOAD_PICTURE);
  SDL_Log("Loading picture file from %s ......", path.c_str());
  AlphaSeen seen = alphaSeen(surface);
  surface = inWindowChannelOrder(surface, seen);
  SDL_Texture* texture = textureFromSurface(surface);
  if (texture == nullptr) fatalFileError(EXIT_TEXTURE, MAKE_TEXTURE, path);
  // Every pixel opaque: the same pixels written without blending (the blend
  // copies an opaque pixel as it is), by a copy of rows instead of a test of
  // each pixel's alpha.
  if (!seen.partial && !seen.clear) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  SDL_FreeSurface(surface);
  return texture;
}

// Every pixel that is exactly opaque white takes the colour (at full opacity);
// all others, partly transparent or off-white, keep their value. The pixels
// are walked as 32-bit words, so an image of another layout is converted to
// 32-bit RGBA first. A picture that cannot be read ends start-up as a missing
// image does.
SDL_Texture* loadRecolouredTexture(std::string path, SDL_Color colour) {
  SDL_Surface* surface = loadPngPicture(path, LOAD_RECOLOURED);
  if (surface->format->BytesPerPixel != 4) {
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    surface = converted;
    if (surface == nullptr) fatalFileError(EXIT_PICTURE, LOAD_RECOLOURED, path);
  }
  if (SDL_LockSurface(surface) != 0) fatalFileError(EXIT_PICTURE, LOAD_RECOLOURED, path);
  Uint32 white = SDL_MapRGB(surface->format, 255, 255, 255);
  Uint32 replacement = SDL_MapRGB(surface->format, colour.r, colour.g, colour.b);
  int wordsPerRow = surface->pitch / 4;
  for (int y = 0; y < surface->h; y++) {
    Uint32* row = pixelRow(surface, y);
    for (int x = 0; x < wordsPerRow; x++) {
      if (row[x] == white) row[x] = replacement;
    }
  }
  SDL_UnlockSurface(surface);
  surface = inWindowChannelOrder(surface, alphaSeen(surface));
  SDL_Texture* texture = textureFromSurface(surface);
  if (texture == nullptr) fatalFileError(EXIT_PICTURE, LOAD_RECOLOURED, path);
  SDL_FreeSurface(surface);
  return texture;
}

static const void* firstPixelOf(const SDL_Surface* surface, const SDL_Rect& area) {
  return static_cast<const Uint8*>(surface->pixels) + area.y * surface->pitch +
         area.x * surface->format->BytesPerPixel;
}

// A texture takes the surface's pixels in place of its own when it could
// have been made from it: the same size and pixel format, colour, alpha and
// blend (what SDL_CreateTextureFromSurface copies from the surface). Only
// `area` is copied: the caller knows the pixels outside it are the same.
static bool takesSurface(SDL_Texture* texture, SDL_Surface* surface, const SDL_Rect& area) {
  Uint32 format = 0;
  int w = 0, h = 0;
  if (texture == nullptr || SDL_QueryTexture(texture, &format, nullptr, &w, &h) != 0) return false;
  SDL_Color mod{}, surfaceMod{};
  SDL_BlendMode blend{}, surfaceBlend{};
  SDL_GetTextureColorMod(texture, &mod.r, &mod.g, &mod.b);
  SDL_GetTextureAlphaMod(texture, &mod.a);
  SDL_GetTextureBlendMode(texture, &blend);
  SDL_GetSurfaceColorMod(surface, &surfaceMod.r, &surfaceMod.g, &surfaceMod.b);
  SDL_GetSurfaceAlphaMod(surface, &surfaceMod.a);
  SDL_GetSurfaceBlendMode(surface, &surfaceBlend);
  return format == surface->format->format && w == surface->w && h == surface->h &&
         sameColour(mod, surfaceMod) && blend == surfaceBlend &&
         (area.w == 0 || SDL_UpdateTexture(texture, &area, firstPixelOf(surface, area),
                                           surface->pitch) == 0);
}

// The box's text rendered anew into the texture that holds it. When the new
// render has the size of the old one (a reveal's frames that add no letter,
// and every frame from its second line on) its pixels are copied into that
// texture: the same pixels as a new texture, without allocating and
// clearing one on every frame. Otherwise the old texture is destroyed and a
// new one made; null when nothing could be rendered. The render is kept, to
// find what the next one changes.
void remakeTextTexture(SDL_Texture*& texture, const std::string& text, TTF_Font* font,
                       SDL_Color colour, int wrapWidth) {
  TextMade made{text, font, colour, wrapWidth};
  if (holdsTextRender(texture, made)) {  // a reveal's frame that adds no whole character
    keepSameTextRender();
    return;
  }
  SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), colour, wrapWidth);
  textRenders++;
  SDL_Texture* before = texture;
  uint64_t beforeVersion = versionOf(before);
  SDL_Rect area = surface == nullptr ? SDL_Rect{} : renderChangeFor(before, beforeVersion, surface);
  if (surface == nullptr || !takesSurface(texture, surface, area)) {
    SDL_DestroyTexture(texture);
    texture = textureFromSurface(surface);
  }
  markTextureChanged(texture);
  keepTextRender(before, beforeVersion, texture, surface, area, made);  // keeps the surface
}

// Null when nothing could be rendered (an empty text, no font); not reported.
SDL_Texture* makeTextTexture(std::string text, TTF_Font* font, SDL_Color colour, int wrapWidth) {
  SDL_Surface* surface = wrapWidth > 0
                             ? TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), colour, wrapWidth)
                             : TTF_RenderUTF8_Blended(font, text.c_str(), colour);
  SDL_Texture* texture = textureFromSurface(surface);
  SDL_FreeSurface(surface);
  return texture;
}

// ---------------------------------------------------------------------------
// Drawing and sound helpers
// ---------------------------------------------------------------------------

// A missing texture draws nothing and leaves queryW and queryH as they were.
void drawNatural(const std::string& key, int x, int y) {
  SDL_Texture* texture = textures[key];
  SDL_QueryTexture(texture, nullptr, nullptr, &queryW, &queryH);
  SDL_Rect rect{x, y, queryW, queryH};
  recordCopy(texture, nullptr, rect);
}

void drawStretched(const std::string& key, SDL_Rect rect) { recordCopy(textures[key], nullptr, rect); }

// The software renderer scales a blended picture through its slowest,
// generic routine, on every pixel of every draw; a picture at its own size
// goes through a fast one. So a picture drawn scaled is scaled once for each
// size it is drawn at (at 60 frames per second the breathing enemy takes
// four heights, and each comes back every second), and the copy of the size
// is drawn at its own size. Both pictures drawn scaled lie on black (the
// enemy on the cleared frame, the target bar inside the box), so the copy is
// the picture scaled and blended onto opaque black by that same routine (8
// bits a channel, no alpha), and it is written without blending: the
// pixels of the scaled picture blended onto the black under it, by a plain
// copy of rows instead of a fill and a blend of each pixel.
static void rescaleCopy(ScaledCopy& copy, SDL_Texture* picture, int w, int h) {
  int roomW = 0, roomH = 0;
  SDL_QueryTexture(copy.texture, nullptr, nullptr, &roomW, &roomH);
  if (w > roomW || h > roomH) {
    SDL_DestroyTexture(copy.texture);
    copy.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                     std::max(w, roomW), std::max(h, roomH));
    SDL_SetTextureBlendMode(copy.texture, SDL_BLENDMODE_NONE);
  }
  SDL_Texture* frameTarget = SDL_GetRenderTarget(renderer);  // the window, or the scaled picture
  SDL_SetRenderTarget(renderer, copy.texture);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
  SDL_RenderClear(renderer);
  SDL_Rect part{0, 0, w, h};
  SDL_RenderCopy(renderer, picture, nullptr, &part);
  SDL_SetRenderTarget(renderer, frameTarget);
  markTextureChanged(copy.texture);
  copy.picture = picture;
  copy.w = w;
  copy.h = h;
}

// The copy under "key WxH", found without making the name anew in a string
// on every frame (the names are short; a long one is made as a string). An
// int takes at most 11 characters.
static ScaledCopy& scaledCopyFor(const std::string& key, int w, int h) {
  char size[32];  // " WxH"
  size[0] = ' ';
  char* end = std::to_chars(size + 1, size + 12, w).ptr;
  *end = 'x';
  end = std::to_chars(end + 1, size + sizeof size, h).ptr;
  std::string_view sizePart(size, static_cast<size_t>(end - size));
  char name[64];
  if (key.size() + sizePart.size() > sizeof name) return scaledCopies[key + std::string(sizePart)];
  std::copy(sizePart.begin(), sizePart.end(), std::copy(key.begin(), key.end(), name));
  std::string_view wanted(name, key.size() + sizePart.size());
  auto found = scaledCopies.find(wanted);
  if (found != scaledCopies.end()) return found->second;
  return scaledCopies[std::string(wanted)];
}

void drawScaled(const std::string& key, SDL_Rect rect) {
  if (rect.w <= 0 || rect.h <= 0) return;  // nothing to draw, as for a scaled draw
  ScaledCopy& copy = scaledCopyFor(key, rect.w, rect.h);
  SDL_Texture* picture = textures[key];
  bool stale = copy.picture != picture || copy.w != rect.w || copy.h != rect.h;
  if (stale) rescaleCopy(copy, picture, rect.w, rect.h);
  SDL_Rect part{0, 0, rect.w, rect.h};
  recordCopy(copy.texture, &part, rect);
}

void fillRect(SDL_Rect rect, SDL_Color colour) { recordFill(rect, colour); }

// Fire and forget, on the first free channel; a missing chunk plays nothing.
void playSound(const std::string& name) { Mix_PlayChannelTimed(-1, soundChunks[name], 0, -1); }

int truncToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

// The cadences of the bob, the drain and the blink divide the frame counter;
// at rates below their size (under about 6 frames per second) they would
// truncate to nothing, so they never fall below one frame.
int periodFrames(double frames) {
  int period = truncToInt(frames);
  return period < 1 ? 1 : period;
}
