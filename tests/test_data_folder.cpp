// Where the game finds its files: the choice of the folder whose resources/
// the asset paths are relative to, as a table of folder layouts; the real
// routine moving (or not) in this process; and the real executable started
// from a build tree, an install-like tree, an unrelated folder and a folder
// that holds its own resources/.
#include <gtest/gtest.h>

#include <fstream>

#ifdef __linux__
#include "game_process.h"
#endif

#include "harness.h"

namespace fs = std::filesystem;

// A folder and, when wanted, its resources/ with the one file the choice
// looks for, the font's licence (its content is not read).
static void makeFolder(const fs::path& folder, bool withResources) {
  fs::create_directories(folder);
  if (!withResources) return;
  fs::create_directories(folder / "resources/Sprites/UI/Fonts");
  std::ofstream(folder / "resources/Sprites/UI/Fonts/OFL.txt") << "licence\n";
}

// ---------------------------------------------------------------------------
// The choice, as a table
// ---------------------------------------------------------------------------

// Folders of the layout below, relative to a fresh temporary folder:
//   checkout/resources, checkout/build/resources   a source tree and its build
//   bare/                                          a build tree without resources/
//   usr/games, usr/share/kestrune/resources        an installed or unpacked package
//   opt/bin, opt/share/kestrune                    an install whose data is gone
//   elsewhere/, other/resources (a file)           unrelated folders
//   empty/resources, foreign/resources/Audio/...   a resources/ without the game's files
struct Choice {
  std::string name;
  std::string workingDir;
  std::string exeDir;  // "" when the executable's folder is unknown
  std::string chosen;  // "" when no folder holds resources/
};
static void PrintTo(const Choice& c, std::ostream* os) { *os << c.name; }

class DataFolderChoice : public ::testing::TestWithParam<Choice> {};

TEST_P(DataFolderChoice, TakesTheFirstFolderThatHoldsResources) {
  const Choice& c = GetParam();
  TempDir dir;
  const fs::path& t = dir.path;
  makeFolder(t / "checkout", true);
  makeFolder(t / "checkout/build", true);
  makeFolder(t / "bare", false);
  makeFolder(t / "usr/games", false);
  makeFolder(t / "usr/share/kestrune", true);
  makeFolder(t / "opt/bin", false);
  makeFolder(t / "opt/share/kestrune", false);
  makeFolder(t / "elsewhere", false);
  makeFolder(t / "other", false);
  std::ofstream(t / "other/resources") << "a file, not a folder\n";
  fs::create_directories(t / "empty/resources");
  fs::create_directories(t / "foreign/resources/Sprites/UI/Fonts/OFL.txt");  // a folder
  std::ofstream(t / "foreign/resources/notes.txt") << "someone else's\n";

  fs::path exeDir = c.exeDir.empty() ? fs::path() : t / c.exeDir;
  fs::path expected = c.chosen.empty() ? fs::path() : t / c.chosen;
  EXPECT_EQ(chooseDataFolder(t / c.workingDir, exeDir), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DataFolderChoice,
    ::testing::Values(
        Choice{"CheckoutBeforeItsBuildTree", "checkout", "checkout/build", "checkout"},
        Choice{"TheBuildTreeItself", "checkout/build", "checkout/build", "checkout/build"},
        Choice{"FolderWithoutResourcesNextToTheBuildTree", "bare", "checkout/build",
               "checkout/build"},
        Choice{"UnrelatedFolderRunsTheBuildTree", "elsewhere", "checkout/build",
               "checkout/build"},
        Choice{"UnrelatedFolderRunsTheInstalledGame", "elsewhere", "usr/games",
               "usr/share/kestrune"},
        Choice{"InsideTheInstalledBinFolder", "usr/games", "usr/games", "usr/share/kestrune"},
        Choice{"CheckoutBeforeTheInstalledData", "checkout", "usr/games", "checkout"},
        Choice{"AFileNamedResourcesIsNoFolder", "other", "usr/games", "usr/share/kestrune"},
        Choice{"AnEmptyResourcesIsPassedOver", "empty", "usr/games", "usr/share/kestrune"},
        Choice{"AForeignResourcesIsPassedOver", "foreign", "usr/games", "usr/share/kestrune"},
        Choice{"AnEmptyResourcesBeforeTheBuildTree", "empty", "checkout/build", "checkout/build"},
        Choice{"AnEmptyResourcesAndNoData", "empty", "opt/bin", ""},
        Choice{"InstalledDataFolderWithoutResources", "elsewhere", "opt/bin", ""},
        Choice{"NowhereHoldsResources", "elsewhere", "bare", ""},
        Choice{"UnknownExecutableFolderFromTheCheckout", "checkout", "", "checkout"},
        Choice{"UnknownExecutableFolderFromElsewhere", "elsewhere", "", ""}),
    caseName<Choice>);

TEST(DataFolderCandidates, WorkingDirectoryThenExecutableFolderThenShareKestrune) {
  EXPECT_EQ(dataFolderCandidates("/home/player", "/usr/games"),
            (std::vector<fs::path>{"/home/player", "/usr/games", "/usr/share/kestrune"}));
  EXPECT_EQ(dataFolderCandidates("/tmp", "/opt/kestrune/bin"),
            (std::vector<fs::path>{"/tmp", "/opt/kestrune/bin", "/opt/kestrune/share/kestrune"}));
  EXPECT_EQ(dataFolderCandidates("/tmp", ""), (std::vector<fs::path>{"/tmp"}));
}

// The routine's own look-up and the executable as a process are tried where
// fork and /proc/self/exe are: on Linux.
#ifdef __linux__

// ---------------------------------------------------------------------------
// The routine itself, in this process: the test program's own folder,
// build/tests, holds no resources/, nor does build/share/kestrune
// ---------------------------------------------------------------------------

static fs::path thisProgramsFolder() { return fs::canonical("/proc/self/exe").parent_path(); }

TEST(EnterDataFolder, StaysInAWorkingDirectoryThatHoldsResourcesAndSaysNothing) {
  TempDir dir;
  makeFolder(dir.path, true);
  fs::current_path(dir.path);
  testing::internal::CaptureStderr();
  enterDataFolder();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(fs::current_path(), fs::canonical(dir.path));
}

// An empty resources/ is no data folder: it is passed over with a line, and
// the look-up goes on (here to the end: the test program's folders hold none).
TEST(EnterDataFolder, PassesOverAnEmptyResourcesWithALine) {
  TempDir dir;
  fs::path start = fs::canonical(dir.path);
  fs::create_directories(start / "resources");
  fs::current_path(start);
  testing::internal::CaptureStderr();
  enterDataFolder();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(fs::current_path(), start);
  const std::string passed = "INFO: Passed over " + (start / "resources").string() +
                             ": it does not hold resources/Sprites/UI/Fonts/OFL.txt\n";
  EXPECT_EQ(err.rfind(passed + "kestrune: no resources folder in " + start.string(), 0), 0u) << err;
}

TEST(EnterDataFolder, WithNoneStaysAndNamesEveryFolderItLookedIn) {
  TempDir dir;
  fs::path start = fs::canonical(dir.path);
  fs::current_path(start);
  testing::internal::CaptureStderr();
  enterDataFolder();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(fs::current_path(), start);
  fs::path exeDir = thisProgramsFolder();
  EXPECT_EQ(err, "kestrune: no resources folder in " + start.string() + ", " + exeDir.string() +
                     ", " + (exeDir / "../share/kestrune").lexically_normal().string() + "\n");
}

// ---------------------------------------------------------------------------
// The real executable, started from different folders
// ---------------------------------------------------------------------------

// The layouts the executable is started in, under a fresh temporary folder t:
// the build tree's executable as it is; or a copy of it (SDL finds a copy's
// own folder) in t/kit/bin, with t/kit/share/kestrune/resources linked to the
// repository's resources/ or missing; started in the build tree, in /, in
// the empty folder t/elsewhere, in t/own holding a resources/ of its own
// that lacks the font, or in t/empty and t/foreign, whose resources/ are not
// the game's (empty; someone else's files).
struct Start {
  std::string name;
  bool copy;            // run the copy in t/kit/bin, not the build tree's executable
  bool installedData;   // the copy has t/kit/share/kestrune/resources
  std::string workingDir;  // "build", "/", "elsewhere", "own", "empty" or "foreign"
  int status;              // 0 after SIGTERM; exit(-8) 248, exit(-5) 251
};
static void PrintTo(const Start& c, std::ostream* os) { *os << c.name; }

class StartedFrom : public ::testing::TestWithParam<Start> {};

const std::string FIRST_IMAGE_LINE =
    "INFO: Loading picture file from resources/Sprites/UI/Buttons/actbt_0.png ......\n";
const std::string SHUTDOWN_END =
    "INFO: SDL_ttf Quit\nINFO: SDL_image Quit\nINFO: Close Audio\nINFO: SDL_mixer Quit\n"
    "INFO: SDL2 Quit\n";

TEST_P(StartedFrom, FindsItsFilesOrSaysWhereItLooked) {
  const Start& c = GetParam();
  TempDir dir;
  fs::path t = fs::canonical(dir.path);  // as the game sees its folders
  fs::path exe = KESTRUNE_EXE;
  fs::path repoResources = fs::path(KESTRUNE_SOURCE_DIR) / "resources";
  if (c.copy) {
    fs::create_directories(t / "kit/bin");
    fs::copy_file(exe, t / "kit/bin/kestrune");
    exe = t / "kit/bin/kestrune";
    if (c.installedData) {
      fs::create_directories(t / "kit/share/kestrune");
      fs::create_directory_symlink(repoResources, t / "kit/share/kestrune/resources");
    }
  }
  fs::create_directories(t / "elsewhere");
  fs::create_directories(t / "own");
  fs::copy(repoResources, t / "own/resources", fs::copy_options::recursive);
  fs::remove(t / "own/resources/Sprites/UI/Fonts/defaultV2.ttf");
  fs::create_directories(t / "empty/resources");
  fs::create_directories(t / "foreign/resources/Audio");
  std::ofstream(t / "foreign/resources/Audio/song.ogg") << "someone else's\n";
  fs::path workingDir = c.workingDir == "build" ? fs::path(KESTRUNE_EXE).parent_path()
                        : c.workingDir == "/"   ? fs::path("/")
                                                : t / c.workingDir;

  GameRun run = runGameProcess(exe, workingDir, t, {}, c.status == 0);
  EXPECT_EQ(run.status, c.status) << run.out << run.err;
  // The asset paths stay relative to the folder the game moved into.
  EXPECT_EQ(run.err.rfind("INFO: SET_FPS -> 60.000000\n", 0), 0u) << run.err;
  if (c.status == 0) {
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(FIRST_IMAGE_LINE), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("INFO: Destroy Texture FPS\n"), std::string::npos)
        << "frames ran: the frame-rate line was made";
    ASSERT_GE(run.err.size(), SHUTDOWN_END.size());
    EXPECT_EQ(run.err.substr(run.err.size() - SHUTDOWN_END.size()), SHUTDOWN_END);
  }
  if (c.workingDir == "empty" || c.workingDir == "foreign") {  // passed over, and said so
    std::string used = (c.copy ? t / "kit/share/kestrune" : exe.parent_path()).string();
    EXPECT_EQ(run.err.rfind("INFO: SET_FPS -> 60.000000\nINFO: Passed over " +
                                (t / c.workingDir / "resources").string() +
                                ": it does not hold resources/Sprites/UI/Fonts/OFL.txt\n"
                                "INFO: Playing with the game's files in " + used + "\n",
                            0),
              0u)
        << run.err;
  }
  if (c.status == 248) {  // no folder holds resources/
    EXPECT_EQ(run.out, "Couldn't open resources/Audio/mus_kestrune.ogg");
    EXPECT_EQ(run.err, "INFO: SET_FPS -> 60.000000\nkestrune: no resources folder in " +
                           workingDir.string() + ", " + (t / "kit/bin").string() + ", " +
                           (t / "kit/share/kestrune").string() +
                           "\nkestrune: could not load the music resources/Audio/mus_kestrune.ogg\n");
  }
  if (c.status == 251) {  // the working directory's own resources/ was used
    EXPECT_EQ(run.err, "INFO: SET_FPS -> 60.000000\n"
                       "kestrune: could not open the font resources/Sprites/UI/Fonts/defaultV2.ttf\n");
    EXPECT_NE(run.out.find("resources/Sprites/UI/Fonts/defaultV2.ttf"), std::string::npos)
        << run.out;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartedFrom,
    ::testing::Values(Start{"BuildTreeFromItself", false, false, "build", 0},
                      Start{"BuildTreeFromTheRoot", false, false, "/", 0},
                      Start{"BuildTreeFromAnEmptyFolder", false, false, "elsewhere", 0},
                      Start{"BuildTreeFromAFolderWithItsOwnResources", false, false, "own", 251},
                      Start{"InstalledFromTheRoot", true, true, "/", 0},
                      Start{"InstalledFromAnEmptyFolder", true, true, "elsewhere", 0},
                      Start{"InstalledFromAFolderWithItsOwnResources", true, true, "own", 251},
                      Start{"InstalledFromAFolderWithAnEmptyResources", true, true, "empty", 0},
                      Start{"InstalledFromAFolderWithForeignResources", true, true, "foreign", 0},
                      Start{"BuildTreeFromAFolderWithAnEmptyResources", false, false, "empty", 0},
                      Start{"NoDataFromAnEmptyFolder", true, false, "elsewhere", 248}),
    caseName<Start>);

#endif  // __linux__
