// The game as a process, given hostile files and streams: a picture of
// another kind under a .png name, an asset path that is no regular file, an
// output stream into a pipe whose reader has gone.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <utility>

#include "game_process.h"
#include "harness.h"

namespace fs = std::filesystem;

static GameRun runGame(const fs::path& folder, bool terminate = false) {
  return runGameProcess(KESTRUNE_EXE, folder, folder, {}, terminate);
}

// ---------------------------------------------------------------------------
// A picture that is not a PNG is refused before it is decoded
// ---------------------------------------------------------------------------

static std::string littleEndian16(unsigned value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

static std::string littleEndian32(unsigned value) {
  return littleEndian16(value & 0xFFFF) + littleEndian16(value >> 16);
}

static std::string bigEndian16(unsigned value) {
  return {static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
}

// A Windows bitmap's file header and info header (24 bits a pixel, no
// compression), followed by the pixel bytes given.
static std::string bmpFile(unsigned width, unsigned height, const std::string& pixels) {
  constexpr unsigned HEADERS = 14 + 40;
  std::string info = littleEndian32(40) + littleEndian32(width) + littleEndian32(height) +
                     littleEndian16(1) + littleEndian16(24) + littleEndian32(0) +
                     littleEndian32(static_cast<unsigned>(pixels.size())) +
                     littleEndian32(2835) + littleEndian32(2835) + littleEndian32(0) +
                     littleEndian32(0);
  return "BM" + littleEndian32(HEADERS + static_cast<unsigned>(pixels.size())) +
         littleEndian32(0) + littleEndian32(HEADERS) + info + pixels;
}

// GIF's logical screen descriptor: the size, no colour table.
static std::string gifHeader(unsigned width, unsigned height) {
  return "GIF89a" + littleEndian16(width) + littleEndian16(height) + std::string(3, '\0');
}

// A little-endian TIFF with one directory of the four tags a decoder needs
// first: width, length, bits per sample, photometric interpretation.
static std::string tiffHeader(unsigned width, unsigned height) {
  auto entry = [](unsigned tag, unsigned type, unsigned value) {
    return littleEndian16(tag) + littleEndian16(type) + littleEndian32(1) + littleEndian32(value);
  };
  constexpr unsigned LONG = 4, SHORT = 3;
  return std::string("II*\0", 4) + littleEndian32(8) + littleEndian16(4) +
         entry(256, LONG, width) + entry(257, LONG, height) + entry(258, SHORT, 8) +
         entry(262, SHORT, 1) + littleEndian32(0);
}

static std::string svgFile(unsigned width, unsigned height) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
         "\" height=\"" + std::to_string(height) + "\"><rect width=\"9\" height=\"9\"/></svg>";
}

// A JPEG's start-of-image and baseline frame header (three components).
static std::string jpegHeader(unsigned width, unsigned height) {
  std::string frame = std::string("\x08", 1) + bigEndian16(height) + bigEndian16(width) +
                      std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
  return std::string("\xFF\xD8\xFF\xC0", 4) + bigEndian16(2 + static_cast<unsigned>(frame.size())) +
         frame;
}

// A WebP file with its extended header: the canvas size less one, 24 bits each.
static std::string webpHeader(unsigned width, unsigned height) {
  std::string vp8x = "VP8X" + littleEndian32(10) + littleEndian32(0) +
                     littleEndian32(width - 1).substr(0, 3) + littleEndian32(height - 1).substr(0, 3);
  return "RIFF" + littleEndian32(4 + static_cast<unsigned>(vp8x.size())) + "WEBP" + vp8x;
}

struct ForeignPicture {
  std::string name;
  std::string bytes;
};

// Header-only files that claim sizes whose decoding would take gigabytes
// (and crash the SVG decoder), and a whole 2 x 2 bitmap, which its decoder
// would load: each is refused for what it is, not for its size.
const ForeignPicture FOREIGN_PICTURES[] = {
    {"Bmp", bmpFile(24000, 24000, "")},
    {"SmallWholeBmp", bmpFile(2, 2, std::string(16, '\x7F'))},
    {"Gif", gifHeader(30000, 30000)},
    {"Tiff", tiffHeader(30000, 30000)},
    {"Svg", svgFile(30000, 30000)},
    {"Jpeg", jpegHeader(20000, 20000)},
    {"Webp", webpHeader(16000, 16000)},
};

// The two loaders that read pictures, with a picture each reads.
struct PictureStep {
  std::string name;
  std::string file;  // under resources/
  int imagesBefore;
  std::string step;
};

const PictureStep PICTURE_STEPS[] = {
    {"Picture", "Sprites/Germany/GermanyR1.png", 20, PICTURE},
    {"RecolouredPicture", "Sprites/qz-heart.png", 21, RECOLOURED},
};

// Failure messages name a case's members by their names, not their bytes.
static void PrintTo(const ForeignPicture& picture, std::ostream* out) { *out << picture.name; }
static void PrintTo(const PictureStep& step, std::ostream* out) { *out << step.name; }

using ForeignCase = std::tuple<ForeignPicture, PictureStep>;
class ForeignStartupPicture : public ::testing::TestWithParam<ForeignCase> {};

// The exit is the picture's own (-114514, seen as 174), with SDL's error
// text saying what is wrong and the line naming the file; a crash would end
// the run by a signal.
TEST_P(ForeignStartupPicture, IsRefusedWithThePictureCodeNamingTheFile) {
  const auto& [picture, step] = GetParam();
  TempDir dir;
  copyResources(dir.path);
  std::ofstream(dir.path / "resources" / step.file, std::ios::binary) << picture.bytes;
  GameRun run = runGame(dir.path);
  ASSERT_TRUE(run.exited) << "signal " << run.signal;
  EXPECT_EQ(run.status, 174);
  EXPECT_EQ(run.out, "Not a PNG picture: resources/" + step.file + " does not begin as a PNG file does");
  EXPECT_EQ(run.err, startupLog(step.imagesBefore) + failureLine(step.step, step.file));
}

static std::string foreignName(const ::testing::TestParamInfo<ForeignCase>& info) {
  return std::get<1>(info.param).name + "As" + std::get<0>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Table, ForeignStartupPicture,
                         ::testing::Combine(::testing::ValuesIn(FOREIGN_PICTURES),
                                            ::testing::ValuesIn(PICTURE_STEPS)),
                         foreignName);

// ---------------------------------------------------------------------------
// An asset path that is no regular file is refused, without waiting
// ---------------------------------------------------------------------------

// One asset of each kind, with the step that reads it.
struct AssetStep {
  std::string name;
  std::string file;  // under resources/
  int status;        // exit(-114514) 174, exit(-8) 248, exit(-9) 247, exit(-5) 251
  int imagesBefore;
  std::string step;
};

const AssetStep ASSET_STEPS[] = {
    {"Picture", "Sprites/UI/Buttons/actbt_0.png", 174, 0, PICTURE},
    {"RecolouredPicture", "Sprites/miss.png", 174, 21, RECOLOURED},
    {"Music", "Audio/mus_kestrune.ogg", 248, 0, MUSIC},
    {"GameOverMusic", "Audio/mus_gameover.ogg", 248, 0, MUSIC},
    {"Sound", "Sounds/slice.wav", 247, 0, SOUND},
    {"TypingSound", "Sounds/Voices/uifont.wav", 247, 0, SOUND},
    {"Font", "Sprites/UI/Fonts/defaultV2.ttf", 251, 0, FONT},
};

// What is put at the asset's path: a FIFO no one writes to (opening it to
// read would wait for a writer), a link to a device that never ends, a link
// to a FIFO (links are followed), a folder.
struct NotAFile {
  std::string name;
  std::string target;  // the link's target; a FIFO when empty
  bool link;
  std::string kind;    // as the refusal names it
};

const NotAFile NOT_FILES[] = {
    {"Fifo", "", false, "a FIFO (a named pipe)"},
    {"LinkToAFifo", "", true, "a FIFO (a named pipe)"},
    {"LinkToDevZero", "/dev/zero", true, "a character device"},
    {"LinkToDevUrandom", "/dev/urandom", true, "a character device"},
};

static void PrintTo(const AssetStep& step, std::ostream* out) { *out << step.name; }
static void PrintTo(const NotAFile& thing, std::ostream* out) { *out << thing.name; }

static void putInPlace(const fs::path& path, const NotAFile& thing) {
  fs::remove(path);
  std::string target = thing.target;
  if (target.empty()) {
    fs::path fifo = thing.link ? fs::path(path.string() + ".fifo") : path;
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0) << fifo;
    if (!thing.link) return;
    target = fifo.string();
  }
  fs::create_symlink(target, path);
}

using NotAFileCase = std::tuple<NotAFile, AssetStep>;
class NotAFileAtAnAssetPath : public ::testing::TestWithParam<NotAFileCase> {};

// The run ends at once through the asset's own failure; today's limit of a
// minute fails the test of a game that waits on the FIFO or reads on.
TEST_P(NotAFileAtAnAssetPath, EndsStartUpWithTheAssetsCodeNamingTheFile) {
  const auto& [thing, asset] = GetParam();
  TempDir dir;
  copyResources(dir.path);
  putInPlace(dir.path / "resources" / asset.file, thing);
  GameRun run = runGame(dir.path);
  ASSERT_TRUE(run.exited) << "signal " << run.signal;
  EXPECT_EQ(run.status, asset.status);
  EXPECT_EQ(run.out, "Not a regular file: resources/" + asset.file + " is " + thing.kind);
  EXPECT_EQ(run.err, startupLog(asset.imagesBefore) + failureLine(asset.step, asset.file));
}

static std::string notAFileName(const ::testing::TestParamInfo<NotAFileCase>& info) {
  return std::get<1>(info.param).name + "As" + std::get<0>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Table, NotAFileAtAnAssetPath,
                         ::testing::Combine(::testing::ValuesIn(NOT_FILES),
                                            ::testing::ValuesIn(ASSET_STEPS)),
                         notAFileName);

// With no sound device the music and sounds are only checked, not decoded;
// the check refuses them the same way.
TEST(NotAFileAtAnAssetPath, WithNoSoundDeviceTheMusicAndSoundsAreRefusedTheSameWay) {
  const AssetStep& music = ASSET_STEPS[2];
  const AssetStep& sound = ASSET_STEPS[5];
  const std::pair<NotAFile, AssetStep> cases[] = {{NOT_FILES[0], sound}, {NOT_FILES[2], music}};
  for (const auto& [thing, asset] : cases) {
    TempDir dir;
    copyResources(dir.path);
    putInPlace(dir.path / "resources" / asset.file, thing);
    Environment noDevice = {
        {"SDL_AUDIODRIVER", "disk"},
        {"SDL_DISKAUDIOFILE", (dir.path / "no-such-folder" / "audio.raw").string()}};
    GameRun run = runGameProcess(KESTRUNE_EXE, dir.path, dir.path, {}, false, noDevice);
    ASSERT_TRUE(run.exited) << asset.name << ": signal " << run.signal;
    EXPECT_EQ(run.status, asset.status) << asset.name;
    EXPECT_EQ(run.out, "Not a regular file: resources/" + asset.file + " is " + thing.kind);
    EXPECT_NE(run.err.find("playing without sound"), std::string::npos) << run.err;
    EXPECT_TRUE(run.err.ends_with(failureLine(asset.step, asset.file))) << run.err;
  }
}

// ---------------------------------------------------------------------------
// An output stream into a pipe whose reader has gone
// ---------------------------------------------------------------------------

// A start-up that fails with standard output a pipe no one reads: SDL's
// error text cannot be written, but the exit code and the line naming the
// file on standard error are the failure's own.
struct FailureIntoClosedPipe {
  std::string name;
  std::string removed;  // under resources/; none: there is no display
  int status;
  std::string err;      // standard error, the libraries' own lines aside
};

class StdoutIntoClosedPipe : public ::testing::TestWithParam<FailureIntoClosedPipe> {};

TEST_P(StdoutIntoClosedPipe, AFailingStartUpKeepsItsCodeAndItsLine) {
  const FailureIntoClosedPipe& c = GetParam();
  TempDir dir;
  copyResources(dir.path, c.removed);
  Environment environment;
  if (c.removed.empty()) environment = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}};
  GameRun run = runGameIntoBrokenPipe(KESTRUNE_EXE, dir.path, dir.path, {},
                                      BrokenPipe{STDOUT_FILENO, 0}, false, environment);
  ASSERT_TRUE(run.exited) << "signal " << run.signal;
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(withoutLibraryLines(run.err), c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StdoutIntoClosedPipe,
    ::testing::Values(
        FailureIntoClosedPipe{"MissingPicture", "Sprites/UI/kr.png", 174,
                              startupLog(18) + failureLine(PICTURE, "Sprites/UI/kr.png")},
        FailureIntoClosedPipe{"MissingSound", "Sounds/menumove.wav", 247,
                              startupLog(0) + failureLine(SOUND, "Sounds/menumove.wav")},
        FailureIntoClosedPipe{"MissingFont", "Sprites/UI/Fonts/defaultV2.ttf", 251,
                              startupLog(0) + failureLine(FONT, "Sprites/UI/Fonts/defaultV2.ttf")},
        FailureIntoClosedPipe{"NoDisplay", "", 255, SET_FPS_60}),
    caseName<FailureIntoClosedPipe>);

// Standard error a pipe whose reader leaves after some lines (as `head`
// does), then SIGTERM: the log lines written after it has gone are lost,
// and the game goes on through the rest of start-up, its frames and the
// whole shutdown to exit 0.
struct LeavingReader {
  std::string name;
  int linesRead;  // the rate line, then the pictures' lines
};

class StderrIntoClosedPipe : public ::testing::TestWithParam<LeavingReader> {};

TEST_P(StderrIntoClosedPipe, TheGameRunsOnAndEndsInOrder) {
  const LeavingReader& c = GetParam();
  TempDir dir;
  copyResources(dir.path);
  GameRun run = runGameIntoBrokenPipe(KESTRUNE_EXE, dir.path, dir.path, {},
                                      BrokenPipe{STDERR_FILENO, c.linesRead}, true);
  ASSERT_TRUE(run.exited) << "signal " << run.signal;
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, startupLog(c.linesRead - 1));  // what the reader took
}

// Gone during start-up (after the first picture's line, which comes once SDL
// handles SIGTERM), or once start-up is over, so that only the shutdown's
// lines are lost.
INSTANTIATE_TEST_SUITE_P(Table, StderrIntoClosedPipe,
                         ::testing::Values(LeavingReader{"DuringStartUp", 2},
                                           LeavingReader{"AfterStartUp", 1 + IMAGE_COUNT}),
                         caseName<LeavingReader>);

// A failing start-up with standard error gone from the start: its code still.
TEST(StderrIntoClosedPipe, AFailingStartUpKeepsItsCode) {
  TempDir dir;
  copyResources(dir.path, "Sprites/qz-heart.png");
  GameRun run = runGameIntoBrokenPipe(KESTRUNE_EXE, dir.path, dir.path, {},
                                      BrokenPipe{STDERR_FILENO, 0}, false);
  ASSERT_TRUE(run.exited) << "signal " << run.signal;
  EXPECT_EQ(run.status, 174);
  EXPECT_NE(run.out.find("resources/Sprites/qz-heart.png"), std::string::npos) << run.out;
}

// The window's icon is not needed to play: in its place a FIFO or a device
// is refused, logged, and the game runs on without the icon.
TEST(NotAFileAtAnAssetPath, TheWindowIconIsLeftOutAndTheGameRunsOn) {
  const std::string icon = "Sprites/UI/kestrune_icon.png";
  for (const NotAFile& thing : {NOT_FILES[0], NOT_FILES[2]}) {
    TempDir dir;
    copyResources(dir.path);
    putInPlace(dir.path / "resources" / icon, thing);
    GameRun run = runGame(dir.path, true);
    ASSERT_TRUE(run.exited) << thing.name << ": signal " << run.signal;
    EXPECT_EQ(run.status, 0) << thing.name;
    EXPECT_EQ(run.out, "") << thing.name;
    const std::string line = "INFO: The window icon resources/" + icon +
                             " could not be loaded (Not a regular file: resources/" + icon +
                             " is " + thing.kind + "): the window has no icon of its own\n";
    EXPECT_EQ(countOf(run.err, line), 1) << run.err;
    EXPECT_TRUE(run.err.ends_with("INFO: SDL2 Quit\n")) << thing.name;
  }
}

// ---------------------------------------------------------------------------
// A sound or music file too large, or one its decoder reads on and on
// ---------------------------------------------------------------------------

// The music and sound files, with the largest size each may have.
struct SizedAsset {
  std::string name;
  std::string file;  // under resources/
  int status;        // exit(-8) 248, exit(-9) 247
  std::string step;
  long long largest;
};

const long long MB = 1 << 20;
const SizedAsset SIZED_ASSETS[] = {
    {"Music", "Audio/mus_kestrune.ogg", 248, MUSIC, 64 * MB},
    {"GameOverMusic", "Audio/mus_gameover.ogg", 248, MUSIC, 64 * MB},
    {"Sound", "Sounds/slice.wav", 247, SOUND, 16 * MB},
    {"TypingSound", "Sounds/Voices/uifont.wav", 247, SOUND, 16 * MB},
    {"Font", "Sprites/UI/Fonts/defaultV2.ttf", 251, FONT, 64 * MB},
};

static void PrintTo(const SizedAsset& asset, std::ostream* out) { *out << asset.name; }

// The file made `bytes` long: the real file, then a hole that reads as zeros
// (a sparse file: it takes no room on the disk).
static void lengthen(const fs::path& path, long long bytes) {
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(bytes)), 0) << path;
}

class OversizedAsset : public ::testing::TestWithParam<SizedAsset> {};

// One byte over the limit and a file of 1.5 GB (a sound that size crashed
// the mixer after taking 3 GB; a font that size opened and played):
// refused before the decoder reads it, with the file's own code and line.
TEST_P(OversizedAsset, IsRefusedBeforeDecodingNamingTheFile) {
  const SizedAsset& asset = GetParam();
  for (long long bytes : {asset.largest + 1, 1536 * MB}) {
    TempDir dir;
    copyResources(dir.path);
    lengthen(dir.path / "resources" / asset.file, bytes);
    GameRun run = runGame(dir.path);
    ASSERT_TRUE(run.exited) << bytes << ": signal " << run.signal;
    EXPECT_EQ(run.status, asset.status) << bytes;
    EXPECT_EQ(run.out, "File too large: resources/" + asset.file + " is " + std::to_string(bytes) +
                           " bytes, more than " + std::to_string(asset.largest));
    EXPECT_EQ(run.err, startupLog(0) + failureLine(asset.step, asset.file));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, OversizedAsset, ::testing::ValuesIn(SIZED_ASSETS),
                         caseName<SizedAsset>);

// A file at the limit is no larger than allowed: a sound of 16 MB (its
// header's data, then zeros the WAV reader never reads) and a font of 64 MB
// (the font, then zeros) play; a track of 64 MB (its music, then zeros) is
// not refused for its size but for its tail, by the read bound below.
TEST(OversizedAsset, AFileAtTheLimitIsNotRefusedForItsSize) {
  const struct {
    const SizedAsset& asset;
    int status;
    std::string out;
  } cases[] = {{SIZED_ASSETS[2], 0, ""},
               {SIZED_ASSETS[4], 0, ""},
               {SIZED_ASSETS[0], 248, "Read too far: resources/Audio/mus_kestrune.ogg was read "
                                      "more than twice over while loading, as a damaged file is "
                                      "(data after its end?)"}};
  for (const auto& c : cases) {
    TempDir dir;
    copyResources(dir.path);
    lengthen(dir.path / "resources" / c.asset.file, c.asset.largest);
    GameRun run = runGame(dir.path, c.status == 0);
    ASSERT_TRUE(run.exited) << c.asset.name << ": signal " << run.signal;
    EXPECT_EQ(run.status, c.status) << c.asset.name;
    EXPECT_EQ(run.out, c.out) << c.asset.name;
  }
}

// Valid Ogg Vorbis followed by zeros: the decoder's opening looks backwards
// for the last page, reading to the end again from every step (40 MB of
// zeros made it read 13.5 GB, 200 MB more than a minute). The read bound
// stops it: the file is refused at once as damaged. A sound is decoded by
// the same decoder when its file is Ogg Vorbis (the mixer goes by the
// content, not the name). A short tail is read past and the game plays.
struct Tail {
  std::string name;
  std::string file;  // under resources/, made the battle music and the tail
  long long bytes;
  int status;        // 0: plays (and ends after SIGTERM)
  std::string step;
};

const Tail TAILS[] = {
    {"MusicWithALongTail", "Audio/mus_kestrune.ogg", 60 * MB, 248, MUSIC},
    {"GameOverMusicWithALongTail", "Audio/mus_gameover.ogg", 20 * MB, 248, MUSIC},
    {"OggSoundWithALongTail", "Sounds/slice.wav", 15 * MB, 247, SOUND},
    {"MusicWithAShortTail", "Audio/mus_kestrune.ogg", 64 * 1024, 0, MUSIC},
    {"OggSoundWithAShortTail", "Sounds/menumove.wav", 64 * 1024, 0, SOUND},
};

static void PrintTo(const Tail& tail, std::ostream* out) { *out << tail.name; }

class AssetWithATail : public ::testing::TestWithParam<Tail> {};

TEST_P(AssetWithATail, IsRefusedAtOnceWhenLongAndPlaysWhenShort) {
  const Tail& c = GetParam();
  TempDir dir;
  copyResources(dir.path);
  fs::path path = dir.path / "resources" / c.file;
  fs::copy_file("resources/Audio/mus_kestrune.ogg", path, fs::copy_options::overwrite_existing);
  lengthen(path, static_cast<long long>(fs::file_size(path)) + c.bytes);
  GameRun run = runGame(dir.path, c.status == 0);
  ASSERT_TRUE(run.exited) << "signal " << run.signal;
  EXPECT_EQ(run.status, c.status) << run.out;
  if (c.status == 0) {
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.ends_with("INFO: SDL2 Quit\n")) << run.err;
    return;
  }
  EXPECT_EQ(run.out, "Read too far: resources/" + c.file +
                         " was read more than twice over while loading, as a damaged file is "
                         "(data after its end?)");
  EXPECT_EQ(run.err, startupLog(0) + failureLine(c.step, c.file));
}

INSTANTIATE_TEST_SUITE_P(Table, AssetWithATail, ::testing::ValuesIn(TAILS), caseName<Tail>);

// ---------------------------------------------------------------------------
// A small file holding a long sound
// ---------------------------------------------------------------------------

// A WAV file of unsigned 8-bit mono sound (the middle value, 0x80, is
// silence; zeros are as good to the mixer): its header, then `bytes` of
// samples.
static std::string wavHeader(unsigned rate, unsigned bytes) {
  return "RIFF" + littleEndian32(36 + bytes) + "WAVEfmt " + littleEndian32(16) +
         littleEndian16(1) + littleEndian16(1) + littleEndian32(rate) + littleEndian32(rate) +
         littleEndian16(1) + littleEndian16(8) + "data" + littleEndian32(bytes);
}

// The samples as a hole that reads as zeros, taking no room on the disk.
static void writeWav(const fs::path& path, unsigned rate, unsigned bytes) {
  std::string header = wavHeader(rate, bytes);
  std::ofstream(path, std::ios::binary) << header;
  lengthen(path, static_cast<long long>(header.size()) + bytes);
}

// Silence encoded as Ogg Vorbis by oggenc (vorbis-tools), 8000 Hz mono:
// twenty minutes of it take 80 KB.
static void writeSilentOgg(const fs::path& path, unsigned seconds) {
  const std::string command = "head -c " + std::to_string(seconds * 8000 * 2) +
                              " /dev/zero | oggenc -Q -r -B 16 -C 1 -R 8000 -q 0 -o '" +
                              path.string() + "' -";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The mixer decodes a sound whole into its 22050 Hz 16-bit stereo, 88,200
// bytes a second: a file of a low rate, or of well-compressed Ogg, grows
// there many times over (15 MB at 1000 Hz to 1.4 GB, more while the mixer
// converts it; at 1 Hz a thousand bytes become 88 MB). A sound that decodes
// to more than 64 MB is refused before it is decoded; one at the limit plays.
struct LongSound {
  std::string name;
  std::string file;  // under resources/
  std::function<void(const fs::path&)> write;
  std::string refusal;  // empty: the sound plays
};

const long long LARGEST_DECODED = 64 * MB;

static std::string tooLong(const std::string& file, const std::string& seconds,
                           long long bytes) {
  return "Sound too long: resources/" + file + " plays " + seconds + " seconds, " +
         std::to_string(bytes) + " bytes once decoded, more than " +
         std::to_string(LARGEST_DECODED);
}

const LongSound LONG_SOUNDS[] = {
    {"FifteenMegabytesAt1000Hz", "Sounds/slice.wav",
     [](const fs::path& path) { writeWav(path, 1000, 15 << 20); },
     tooLong("Sounds/slice.wav", "15729", 1387266048)},
    {"AThousandBytesAt1Hz", "Sounds/Voices/uifont.wav",
     [](const fs::path& path) { writeWav(path, 1, 1000); },
     tooLong("Sounds/Voices/uifont.wav", "1000", 88200000)},
    {"OneSampleOverTheLimit", "Sounds/menuconfirm.wav",
     [](const fs::path& path) { writeWav(path, 11025, (8 << 20) + 1); },
     tooLong("Sounds/menuconfirm.wav", "761", LARGEST_DECODED + 8)},
    {"TwentyMinutesOfOgg", "Sounds/menumove.wav",
     [](const fs::path& path) { writeSilentOgg(path, 20 * 60); },
     tooLong("Sounds/menumove.wav", "1200", 105840000)},
    {"AtTheLimit", "Sounds/menuconfirm.wav",
     [](const fs::path& path) { writeWav(path, 11025, 8 << 20); }, ""},
    {"TenMinutesOfOgg", "Sounds/menumove.wav",
     [](const fs::path& path) { writeSilentOgg(path, 10 * 60); }, ""},
};

static void PrintTo(const LongSound& sound, std::ostream* out) { *out << sound.name; }

class LongSoundInASmallFile : public ::testing::TestWithParam<LongSound> {};

TEST_P(LongSoundInASmallFile, IsRefusedBeforeDecodingWhenItDecodesToMoreThan64Mb) {
  const LongSound& c = GetParam();
  TempDir dir;
  copyResources(dir.path);
  c.write(dir.path / "resources" / c.file);
  bool plays = c.refusal.empty();
  GameRun run = runGame(dir.path, plays);
  ASSERT_TRUE(run.exited) << "signal " << run.signal;
  EXPECT_EQ(run.status, plays ? 0 : 247);
  EXPECT_EQ(run.out, c.refusal);
  if (plays) {
    EXPECT_TRUE(run.err.ends_with("INFO: SDL2 Quit\n")) << run.err;
  } else {
    EXPECT_EQ(run.err, startupLog(0) + failureLine(SOUND, c.file));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, LongSoundInASmallFile, ::testing::ValuesIn(LONG_SOUNDS),
                         caseName<LongSound>);

// ---------------------------------------------------------------------------
// SIGTERM or Ctrl+C during start-up
// ---------------------------------------------------------------------------

// A slow sound the game allows: 5.5 MB of 8-bit mono sound at 8000 Hz (12
// minutes of it), which the mixer takes a third of a second (more under a
// sanitizer) to turn into 61 MB of its device's 22050 Hz 16-bit stereo, just
// under the most a sound may decode to.
static std::string slowSound() {
  constexpr unsigned BYTES = 5632u << 10, RATE = 8000;
  return wavHeader(RATE, BYTES) + std::string(BYTES, '\x80');
}

struct StartupSignal {
  std::string name;
  int signal;
};

static void PrintTo(const StartupSignal& c, std::ostream* out) { *out << c.name; }

class SignalDuringStartUp : public ::testing::TestWithParam<StartupSignal> {};

// The signal comes while the first sound loads: the game ends once that
// sound is loaded, before the next file, with the shutdown of what it opened
// (the music and that one sound, the libraries) and exit 0. Before, it went
// on through every file, made its window and only quit on its first frame.
TEST_P(SignalDuringStartUp, EndsStartUpAfterTheFileItCameDuring) {
  TempDir dir;
  copyResources(dir.path);
  std::ofstream(dir.path / "resources/Sounds/slice.wav", std::ios::binary) << slowSound();
  GameRun run = runGameSignalledWhileReading(KESTRUNE_EXE, dir.path, "resources/Sounds/slice.wav",
                                             GetParam().signal);
  ASSERT_TRUE(run.exited) << "signal " << run.signal;
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            SET_FPS_60 +
                "INFO: Free Music 1\nINFO: Free Music mus_gameover\nINFO: Free Chunk slice\n"
                "INFO: SDL_ttf Quit\nINFO: SDL_image Quit\nINFO: Close Audio\n"
                "INFO: SDL_mixer Quit\nINFO: SDL2 Quit\n");
  std::printf("[ measured ] %s during the slow sound: ended %.2f s later\n",
              GetParam().name.c_str(), run.secondsAfterSigterm);
}

INSTANTIATE_TEST_SUITE_P(Table, SignalDuringStartUp,
                         ::testing::Values(StartupSignal{"Sigterm", SIGTERM},
                                           StartupSignal{"Sigint", SIGINT}),
                         caseName<StartupSignal>);
