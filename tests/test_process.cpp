// The game as a process: the real executable started in a folder of its own,
// its exit status, what it printed on standard output and what it logged on
// standard error.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <tuple>

#include "game_process.h"
#include "harness.h"

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Running the executable
// ---------------------------------------------------------------------------

static GameRun runGame(const fs::path& folder, const std::vector<std::string>& args,
                       bool terminate = false, const Environment& environment = {}) {
  return runGameProcess(KESTRUNE_EXE, folder, folder, args, terminate, environment);
}

static void expectOrderlyEnd(const GameRun& run, const std::string& head);

// ---------------------------------------------------------------------------
// The rate line, and the rates refused before anything starts
// ---------------------------------------------------------------------------

struct RateLine {
  std::vector<std::string> args;
  std::string line;
};
static void PrintTo(const RateLine& c, std::ostream* os) {
  *os << "arguments";
  for (const std::string& arg : c.args) *os << " " << arg;
}

class ProcessRate : public ::testing::TestWithParam<RateLine> {};

// With the first music track missing from the folder's resources/, start-up
// stops there (-8, seen as 248), so the rate line is all that is logged
// before the failure's line.
TEST_P(ProcessRate, SetFpsIsTheFirstLineWithTheRateRead) {
  TempDir dir;
  copyResources(dir.path, "Audio/mus_kestrune.ogg");
  GameRun run = runGame(dir.path, GetParam().args);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 248);
  EXPECT_EQ(run.err, "INFO: SET_FPS -> " + GetParam().line + "\n" +
                         failureLine("load the music", "Audio/mus_kestrune.ogg"));
  EXPECT_FALSE(run.out.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProcessRate,
    ::testing::Values(RateLine{{}, "60.000000"}, RateLine{{"30"}, "30.000000"},
                      RateLine{{"30", "40"}, "60.000000"}, RateLine{{"12.5fps"}, "12.500000"},
                      RateLine{{"1"}, "1.000000"}, RateLine{{"1000"}, "1000.000000"},
                      RateLine{{"59.94"}, "59.940000"}, RateLine{{"-60", "0"}, "60.000000"}));

struct RefusedArgument {
  std::string given;
  std::string echoed;  // as the refusal quotes it
};
static void PrintTo(const RefusedArgument& c, std::ostream* os) {
  *os << (c.echoed.empty() ? "an empty argument" : c.echoed);
}

class RefusedRate : public ::testing::TestWithParam<RefusedArgument> {};

TEST_P(RefusedRate, ExitsWithTwoAndOneLineNamingTheArgumentAndTheAcceptedRates) {
  TempDir dir;
  GameRun run = runGame(dir.path, {GetParam().given});
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "kestrune: cannot run at the frame rate \"" + GetParam().echoed +
                         "\": expected a number of frames per second from 1 to 1000\n");
  EXPECT_EQ(run.err.find("SET_FPS"), std::string::npos);
}

static std::string repeated(const std::string& part, int times) {
  std::string text;
  for (int i = 0; i < times; i++) text += part;
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedRate,
    ::testing::Values(RefusedArgument{"0", "0"}, RefusedArgument{"abc", "abc"},
                      RefusedArgument{"", ""}, RefusedArgument{"nan", "nan"},
                      RefusedArgument{"inf", "inf"}, RefusedArgument{"-inf", "-inf"},
                      RefusedArgument{"1e-10", "1e-10"}, RefusedArgument{"0.0001", "0.0001"},
                      RefusedArgument{"0.0000002329", "0.0000002329"},
                      RefusedArgument{"0.99", "0.99"}, RefusedArgument{"-1", "-1"},
                      RefusedArgument{"-60", "-60"}, RefusedArgument{"-0.5", "-0.5"},
                      RefusedArgument{"1000.5", "1000.5"}, RefusedArgument{"1e300", "1e300"},
                      RefusedArgument{"-1e300", "-1e300"},
                      // A 100 kB argument is quoted by its first 40 bytes.
                      RefusedArgument{std::string(100000, '7'), std::string(40, '7') + "..."},
                      RefusedArgument{repeated("六十", 5000), repeated("六十", 7).substr(0, 39) + "..."}));

// ---------------------------------------------------------------------------
// A missing file ends start-up with its step's code
// ---------------------------------------------------------------------------

struct MissingFile {
  std::string file;  // under resources/
  int status;        // exit(-8) 248, exit(-9) 247, exit(-5) 251, exit(-114514) 174
  int imagesBefore;  // "Loading picture" lines written before the exit
  bool namedInError; // SDL's error text names the file
  std::string step;  // as the line on standard error names it
};
static void PrintTo(const MissingFile& c, std::ostream* os) { *os << c.file; }

class MissingStartupFile : public ::testing::TestWithParam<MissingFile> {};

// SDL's text on standard output as SDL words it, without a line end; on
// standard error the log so far and one line naming the step and the file.
TEST_P(MissingStartupFile, ExitsWithItsCodeAfterPrintingSdlsErrorAndNamesTheFile) {
  const MissingFile& c = GetParam();
  TempDir dir;
  copyResources(dir.path, c.file);
  GameRun run = runGame(dir.path, {});
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.err, startupLog(c.imagesBefore) + failureLine(c.step, c.file));
  ASSERT_FALSE(run.out.empty());
  EXPECT_NE(run.out.back(), '\n');
  EXPECT_EQ(countOf(run.out, "\n"), 0) << run.out;
  if (c.namedInError) {
    EXPECT_NE(run.out.find("resources/" + c.file), std::string::npos) << run.out;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MissingStartupFile,
    ::testing::Values(MissingFile{"Audio/mus_kestrune.ogg", 248, 0, true, MUSIC},
                      MissingFile{"Audio/mus_gameover.ogg", 248, 0, true, MUSIC},
                      MissingFile{"Sounds/slice.wav", 247, 0, false, SOUND},
                      MissingFile{"Sounds/menumove.wav", 247, 0, false, SOUND},
                      MissingFile{"Sounds/menuconfirm.wav", 247, 0, false, SOUND},
                      MissingFile{"Sounds/Voices/uifont.wav", 247, 0, false, SOUND},
                      MissingFile{"Sprites/UI/Fonts/defaultV2.ttf", 251, 0, true, FONT},
                      MissingFile{"Sprites/UI/Buttons/actbt_0.png", 174, 0, true, PICTURE},
                      MissingFile{"Sprites/UI/Battle/spr_target_0.png", 174, 8, true, PICTURE},
                      MissingFile{"Sprites/Germany/GermanyR1.png", 174, 20, true, PICTURE},
                      MissingFile{"Sprites/miss.png", 174, 21, true, RECOLOURED},
                      MissingFile{"Sprites/qz-heart.png", 174, 21, true, RECOLOURED}));

// ---------------------------------------------------------------------------
// A damaged file ends start-up with its step's code, and nothing crashes
// ---------------------------------------------------------------------------

// One file of each kind, with the step that reads it.
struct FileKind {
  std::string name;
  std::string file;  // under resources/
  int status;
  int imagesBefore;
  std::string step;
};
static void PrintTo(const FileKind& c, std::ostream* os) { *os << c.name; }

const FileKind FILE_KINDS[] = {
    {"picture", "Sprites/Germany/GermanyR1.png", 174, 20, PICTURE},
    {"recolouredPicture", "Sprites/qz-heart.png", 174, 21, RECOLOURED},
    {"music", "Audio/mus_kestrune.ogg", 248, 0, MUSIC},
    {"sound", "Sounds/Voices/uifont.wav", 247, 0, SOUND},
    {"font", "Sprites/UI/Fonts/defaultV2.ttf", 251, 0, FONT},
};

// What is put in the file's place.
enum class Damage { Missing, Empty, Truncated, RandomBytes, Directory };
const char* const DAMAGE_NAMES[] = {"Missing", "Empty", "Truncated", "RandomBytes", "Directory"};
static void PrintTo(Damage how, std::ostream* os) { *os << DAMAGE_NAMES[static_cast<int>(how)]; }

// Where the file is cut: inside the header every kind of file opens with
// (a RIFF/WAVE header is 44 bytes, an Ogg page header 27, a PNG's signature
// and IHDR 33, a TrueType table directory 12 plus 16 a table).
constexpr size_t TRUNCATED_BYTES = 20;

static void damage(const fs::path& path, Damage how) {
  std::string bytes = readFile(path);
  if (how == Damage::Truncated) bytes.resize(TRUNCATED_BYTES);
  if (how == Damage::Empty) bytes.clear();
  if (how == Damage::RandomBytes) {
    std::mt19937 random(20261218);  // the same bytes every run
    for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  }
  fs::remove(path);
  if (how == Damage::Missing) return;
  if (how == Damage::Directory) {
    fs::create_directory(path);
    return;
  }
  std::ofstream(path, std::ios::binary) << bytes;
}

using DamagedCase = std::tuple<FileKind, Damage>;
class DamagedStartupFile : public ::testing::TestWithParam<DamagedCase> {};

// The exit is the process's own, with its step's code; a crash would end it
// by a signal, and a sanitizer report would add to what it wrote.
TEST_P(DamagedStartupFile, ExitsWithItsStepsCodeAndNamesTheFile) {
  const auto& [kind, how] = GetParam();
  TempDir dir;
  copyResources(dir.path);
  damage(dir.path / "resources" / kind.file, how);
  GameRun run = runGame(dir.path, {});
  ASSERT_TRUE(run.exited) << "signal " << run.signal << "\n" << run.err;
  EXPECT_EQ(run.status, kind.status);
  EXPECT_EQ(withoutLibraryLines(run.err),
            startupLog(kind.imagesBefore) + failureLine(kind.step, kind.file));
  EXPECT_FALSE(run.out.empty());
  EXPECT_EQ(countOf(run.out, "\n"), 0) << run.out;
}

static std::string damagedName(const ::testing::TestParamInfo<DamagedCase>& info) {
  return std::get<0>(info.param).name + DAMAGE_NAMES[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedStartupFile,
                         ::testing::Combine(::testing::ValuesIn(FILE_KINDS),
                                            ::testing::Values(Damage::Missing, Damage::Empty,
                                                              Damage::Truncated,
                                                              Damage::RandomBytes,
                                                              Damage::Directory)),
                         damagedName);

// ---------------------------------------------------------------------------
// An oversized picture is refused before it is decoded
// ---------------------------------------------------------------------------

static Uint32 crc32Of(const std::string& bytes) {
  Uint32 crc = 0xFFFFFFFFu;
  for (char byte : bytes) {
    crc ^= static_cast<unsigned char>(byte);
    for (int bit = 0; bit < 8; bit++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

static std::string bigEndian(Uint32 value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

// The opening of a PNG file: its signature and a well-formed IHDR chunk (8-bit
// RGBA) claiming the size; no pixel data follows.
static std::string pngHeader(Uint32 width, Uint32 height) {
  const std::string rgba8(std::string("\x08\x06\0\0\0", 5));  // depth, colour type, methods
  std::string chunk = "IHDR" + bigEndian(width) + bigEndian(height) + rgba8;
  return std::string("\x89PNG\r\n\x1a\n", 8) + bigEndian(13) + chunk + bigEndian(crc32Of(chunk));
}

struct OversizedPicture {
  std::string name;
  std::string file;
  int imagesBefore;
  std::string step;
  Uint32 width, height;
};
static void PrintTo(const OversizedPicture& c, std::ostream* os) { *os << c.name; }

class OversizedStartupPicture : public ::testing::TestWithParam<OversizedPicture> {};

TEST_P(OversizedStartupPicture, IsRefusedWithTheImageCodeNamingTheFileAndItsSize) {
  const OversizedPicture& c = GetParam();
  TempDir dir;
  copyResources(dir.path);
  std::ofstream(dir.path / "resources" / c.file, std::ios::binary) << pngHeader(c.width, c.height);
  GameRun run = runGame(dir.path, {});
  ASSERT_TRUE(run.exited) << "signal " << run.signal;
  EXPECT_EQ(run.status, 174);
  EXPECT_EQ(run.out, "Picture too large: resources/" + c.file + " is " + std::to_string(c.width) +
                         " x " + std::to_string(c.height) + " pixels, more than 4096 on a side");
  EXPECT_EQ(run.err, startupLog(c.imagesBefore) + failureLine(c.step, c.file));
}

INSTANTIATE_TEST_SUITE_P(
    Table, OversizedStartupPicture,
    ::testing::Values(
        OversizedPicture{"picture", "Sprites/UI/Buttons/actbt_0.png", 0, PICTURE, 24000, 24000},
        OversizedPicture{"pictureWide", "Sprites/Germany/GermanyR1.png", 20, PICTURE, 4097, 1},
        OversizedPicture{"pictureTall", "Sprites/UI/kr.png", 18, PICTURE, 1, 4097},
        OversizedPicture{"pictureHuge", "Sprites/UI/kr.png", 18, PICTURE, 0xFFFFFFFFu, 0xFFFFFFFFu},
        OversizedPicture{"recolouredPicture", "Sprites/qz-heart.png", 21, RECOLOURED, 24000, 24000},
        OversizedPicture{"recolouredPictureWide", "Sprites/miss.png", 21, RECOLOURED, 65536, 600}),
    caseName<OversizedPicture>);

// A picture of the limit's size on a side is taken: the game starts with it.
TEST(OversizedStartupPicture, APictureOfTheLimitsSizeIsTaken) {
  TempDir dir;
  copyResources(dir.path);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 4096, 1, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(surface, nullptr);
  fs::path picture = dir.path / "resources/Sprites/qz-heart.png";
  ASSERT_EQ(IMG_SavePNG(surface, picture.c_str()), 0) << SDL_GetError();
  SDL_FreeSurface(surface);
  GameRun run = runGame(dir.path, {}, true);
  expectOrderlyEnd(run, startupLog(IMAGE_COUNT));
}

// ---------------------------------------------------------------------------
// An orderly end: SIGTERM reaches the game as a quit
// ---------------------------------------------------------------------------

const std::vector<std::string> STARTUP_TEXTURE_KEYS = {
    "actbt_0", "actbt_1", "fightbt_0", "fightbt_1", "itembt_0", "itembt_1", "mercybt_0",
    "mercybt_1", "spr_target_0", "spr_targetchoice_0", "spr_targetchoice_1", "spr_slice_o_0",
    "spr_slice_o_1", "spr_slice_o_2", "spr_slice_o_3", "spr_slice_o_4", "spr_slice_o_5",
    "spr_gameoverbg_0", "kr", "spr_hpname_0", "GermanyR1", "miss", "RedHeart", "attackText",
    "actText", "mercyText", "*Text", "*Red Bayberry", "*Chicken Soup", "*California Prune",
    "*Chocolate", "*Bird Jam", "*Apple", "*Sausage", "*Milk", "PAGE   1", "PAGE   2",
    "CHARA   LV  19"};

// A run ended by SIGTERM: exit 0, nothing on standard output, standard error
// the start-up log (head) and then the whole shutdown log in its order.
static void expectOrderlyEnd(const GameRun& run, const std::string& head) {
  ASSERT_TRUE(run.exited) << "signal " << run.signal;
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  ASSERT_EQ(run.err.substr(0, head.size()), head);
  std::vector<std::string> lines;
  std::istringstream rest(run.err.substr(head.size()));
  for (std::string line; std::getline(rest, line);) lines.push_back(line);
  EXPECT_EQ(run.err.back(), '\n');
  EXPECT_EQ(run.err.find("\n\n"), std::string::npos) << "a blank line: a line break not removed";

  // The texture lines: the 38 of start-up, the FPS line, the HP number at
  // 92 in white (its key's own line break dropped by the log), and the text
  // of the box if the player's turn had begun; in ascending byte order.
  const std::string prefix = "INFO: Destroy Texture ";
  std::vector<std::string> keys;
  size_t i = 0;
  for (; i < lines.size() && lines[i].rfind(prefix, 0) == 0; i++) {
    keys.push_back(lines[i].substr(prefix.size()));
  }
  std::vector<std::string> expected = STARTUP_TEXTURE_KEYS;
  expected.push_back("FPS");
  expected.push_back("HP-92-white");
  if (std::find(keys.begin(), keys.end(), "TempMenuText") != keys.end()) {
    expected.push_back("TempMenuText");
  }
  std::sort(expected.begin(), expected.end(), byteLess);
  EXPECT_EQ(keys, expected);
  auto at = [&](const std::string& key) { return std::find(keys.begin(), keys.end(), key); };
  EXPECT_LT(at("*Apple"), at("CHARA   LV  19"));
  EXPECT_LT(at("CHARA   LV  19"), at("actText"));

  std::vector<std::string> tail(lines.begin() + static_cast<long>(i), lines.end());
  std::vector<std::string> expectedTail = {
      "INFO: Destroy Font default Size 24", "INFO: Destroy Font default Size 30",
      "INFO: Free Music 1",                 "INFO: Free Music mus_gameover",
      "INFO: Free Chunk menuconfirm",       "INFO: Free Chunk menumove",
      "INFO: Free Chunk slice",             "INFO: Free Chunk uifont",
      "INFO: SDL_ttf Quit",                 "INFO: SDL_image Quit",
      "INFO: Close Audio",                  "INFO: SDL_mixer Quit",
      "INFO: SDL2 Quit"};
  EXPECT_EQ(tail, expectedTail);
}

TEST(ProcessShutdown, SigtermEndsWithZeroAndTheWholeShutdownLogInOrder) {
  TempDir dir;
  copyResources(dir.path);
  GameRun run = runGame(dir.path, {}, true);
  expectOrderlyEnd(run, startupLog(IMAGE_COUNT));
}

struct SigtermRate {
  std::string arg;
  std::string setFps;  // the rate line
};
static void PrintTo(const SigtermRate& c, std::ostream* os) { *os << c.arg; }

class SigtermAtRate : public ::testing::TestWithParam<SigtermRate> {};

// At one frame a second a frame sleeps most of a second, and SDL_Delay sleeps
// on through the signal: the sleep is cut short once the quit is queued, the
// next frame takes it and sleeps out its budget, then the game shuts down.
TEST_P(SigtermAtRate, EndsTheGameWithZeroAndTheWholeShutdownLogWithinTwoSeconds) {
  TempDir dir;
  copyResources(dir.path);
  GameRun run = runGame(dir.path, {GetParam().arg}, true);
  expectOrderlyEnd(run, startupLog(IMAGE_COUNT, "INFO: SET_FPS -> " + GetParam().setFps + "\n"));
  EXPECT_GE(run.secondsAfterSigterm, 0.0);
  EXPECT_LT(run.secondsAfterSigterm, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Table, SigtermAtRate,
                         ::testing::Values(SigtermRate{"1", "1.000000"},
                                           SigtermRate{"6", "6.000000"},
                                           SigtermRate{"59.94", "59.940000"},
                                           SigtermRate{"144", "144.000000"},
                                           SigtermRate{"1000", "1000.000000"}));

// ---------------------------------------------------------------------------
// No sound device: the game plays in silence
// ---------------------------------------------------------------------------

const std::string SILENT_LINE_START = "INFO: No sound device could be opened (";
const std::string SILENT_LINE_END = "): playing without sound\n";

struct MissingFileLite {
  std::string file;
  int status;
  std::string step;
};

struct SilentCase {
  std::string name;
  Environment environment;  // the audio driver that cannot open, {} for the folder's one
};
static void PrintTo(const SilentCase& c, std::ostream* os) { *os << c.name; }

class NoSoundDevice : public ::testing::TestWithParam<SilentCase> {};

// The audio device fails to open; SDL's dummy driver takes its place, the
// music and sounds load, frames run (the FPS and HP textures of the shutdown
// log are made by frames), and SIGTERM ends the game in order.
TEST_P(NoSoundDevice, StartsLogsThatItPlaysWithoutSoundAndEndsInOrder) {
  const SilentCase& c = GetParam();
  if (c.name == "alsaWithoutACard" && fs::exists("/dev/snd")) {
    GTEST_SKIP() << "this machine has a sound card, so ALSA opens";
  }
  TempDir dir;
  copyResources(dir.path);
  Environment environment = c.environment;
  if (c.name == "diskIntoAMissingFolder") {
    environment = {{"SDL_AUDIODRIVER", "disk"},
                   {"SDL_DISKAUDIOFILE", (dir.path / "no-such-folder" / "audio.raw").string()}};
  }
  GameRun run = runGame(dir.path, {}, true, environment);
  std::string err = withoutLibraryLines(run.err);
  ASSERT_EQ(err.rfind(SET_FPS_60 + SILENT_LINE_START, 0), 0u) << err;
  size_t end = err.find(SILENT_LINE_END);
  ASSERT_NE(end, std::string::npos) << err;
  size_t lineEnd = end + SILENT_LINE_END.size();
  std::string silentLine = err.substr(SET_FPS_60.size(), lineEnd - SET_FPS_60.size());
  EXPECT_EQ(countOf(silentLine, "\n"), 1) << silentLine;
  GameRun filtered = run;
  filtered.err = err;
  std::string head = SET_FPS_60 + silentLine + startupLog(IMAGE_COUNT).substr(SET_FPS_60.size());
  expectOrderlyEnd(filtered, head);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NoSoundDevice,
    ::testing::Values(SilentCase{"alsaWithoutACard", {{"SDL_AUDIODRIVER", "alsa"}}},
                      SilentCase{"diskIntoAMissingFolder", {}}),
    caseName<SilentCase>);

// The fallback does not hide a broken sound or music file: with no sound
// device the file still ends start-up with its code and its line.
TEST(NoSoundDevice, AMissingSoundOrMusicFileStillEndsStartUpWithItsCode) {
  const MissingFileLite cases[] = {{"Sounds/slice.wav", 247, "load the sound"},
                                   {"Audio/mus_gameover.ogg", 248, "load the music"}};
  for (const MissingFileLite& c : cases) {
    TempDir dir;
    copyResources(dir.path, c.file);
    Environment environment = {
        {"SDL_AUDIODRIVER", "disk"},
        {"SDL_DISKAUDIOFILE", (dir.path / "no-such-folder" / "audio.raw").string()}};
    GameRun run = runGame(dir.path, {}, false, environment);
    ASSERT_TRUE(run.exited) << c.file;
    EXPECT_EQ(run.status, c.status) << c.file;
    EXPECT_EQ(countOf(run.err, SILENT_LINE_END), 1) << run.err;
    EXPECT_EQ(run.err.substr(run.err.size() - failureLine(c.step, c.file).size()),
              failureLine(c.step, c.file));
    EXPECT_FALSE(run.out.empty());
  }
}

// ---------------------------------------------------------------------------
// No display: a clear stop, not an invisible game
// ---------------------------------------------------------------------------

// Without DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER, SDL would settle on
// its offscreen driver; the game stops with SDL_Init's code (-1, seen as 255).
TEST(NoDisplay, WithNoVideoDriverNamedStartUpStopsWithTheVideoCodeAndSaysWhy) {
  TempDir dir;
  copyResources(dir.path);
  GameRun run = runGame(dir.path, {}, false,
                        {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}});
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.out.rfind("No display found: SDL could only start its offscreen video driver", 0),
            0u)
      << run.out;
  EXPECT_NE(run.out.find("SDL_VIDEODRIVER"), std::string::npos);
  EXPECT_EQ(withoutLibraryLines(run.err), SET_FPS_60);
}

class NamedHeadlessDriver : public ::testing::TestWithParam<std::string> {};

// A driver the user names runs the game, display or not.
TEST_P(NamedHeadlessDriver, RunsWithoutADisplay) {
  TempDir dir;
  copyResources(dir.path);
  Environment noDisplay = {
      {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", GetParam()}};
  GameRun run = runGame(dir.path, {}, true, noDisplay);
  expectOrderlyEnd(run, startupLog(IMAGE_COUNT));
}

INSTANTIATE_TEST_SUITE_P(Table, NamedHeadlessDriver, ::testing::Values("dummy", "offscreen"));
