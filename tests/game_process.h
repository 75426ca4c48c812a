// The real executable as a child process, on POSIX systems: started in a
// folder with headless drivers, its exit status, what it printed on standard
// output and what it logged on standard error.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct GameRun {
  bool exited = false;
  int status = -1;  // the exit status as the parent sees it, 0 to 255
  int signal = 0;   // the signal that ended it, if one did
  std::string out, err;
  double secondsAfterSigterm = -1.0;  // from SIGTERM to the end, when sent
};

// Environment variables for the game on top of the headless drivers; an
// empty value removes the variable.
using Environment = std::vector<std::pair<std::string, std::string>>;

// The number of pictures start-up loads, each with its log line.
constexpr int IMAGE_COUNT = 21;

std::string readFile(const std::filesystem::path& path);
int countOf(const std::string& text, const std::string& part);

// Starts the executable in the working directory with the arguments and the
// dummy video and audio drivers; standard output and standard error go to
// stdout.txt and stderr.txt in the logs folder. With terminate set, once
// every picture is loaded and a second of frames has run, the game gets
// SIGTERM; without it the run is expected to fail start-up, which releases
// nothing, so a sanitizer build is told not to check leaks. A run that has
// not ended within a minute is killed and fails the test.
GameRun runGameProcess(const std::filesystem::path& exe, const std::filesystem::path& workingDir,
                       const std::filesystem::path& logs, const std::vector<std::string>& args,
                       bool terminate, const Environment& environment = {});

// The executable as above, sent the signal (SIGTERM or SIGINT) once it has
// the file (a path under its working directory) open, or has read at least
// its size: during start-up, while that file loads. secondsAfterSigterm is then the time from the signal to
// the end. A run that has not ended within a minute is killed and fails the
// test.
GameRun runGameSignalledWhileReading(const std::filesystem::path& exe,
                                     const std::filesystem::path& workingDir,
                                     const std::string& file, int signalNumber);

// One of the game's two output streams a pipe whose reader goes away after
// reading some lines (none: it is gone before the game starts); the other
// stream goes to its file in the logs folder, as above.
struct BrokenPipe {
  int stream;     // STDOUT_FILENO or STDERR_FILENO
  int linesRead;  // before the reader closes its end
};

// The executable as above, with one stream into a broken pipe: that
// stream's member of the result holds what the reader took. With terminate
// the game gets SIGTERM as soon as the reader has gone. A run that has not
// ended within a minute is killed and fails the test.
GameRun runGameIntoBrokenPipe(const std::filesystem::path& exe,
                              const std::filesystem::path& workingDir,
                              const std::filesystem::path& logs,
                              const std::vector<std::string>& args, BrokenPipe broken,
                              bool terminate, const Environment& environment = {});

// ---------------------------------------------------------------------------
// What a run's folder and its output hold
// ---------------------------------------------------------------------------

// The resources/ of the folder the tests run in (the repository root under
// CTest), copied into the folder, less one file when one is named.
void copyResources(const std::filesystem::path& folder, const std::string& removed = "");

// The image table in the order of start-up.
extern const char* const IMAGE_PATHS[IMAGE_COUNT];

inline const std::string SET_FPS_60 = "INFO: SET_FPS -> 60.000000\n";  // at the default rate

// What standard error holds when the first `images` images were loaded.
std::string startupLog(int images, const std::string& setFps = SET_FPS_60);

// The log without the lines that libraries under SDL write on their own.
std::string withoutLibraryLines(const std::string& log);

// The line on standard error that names the failed step and its file.
std::string failureLine(const std::string& step, const std::string& file);

// The steps of start-up that read a file, as their failure lines name them.
inline const std::string MUSIC = "load the music";
inline const std::string SOUND = "load the sound";
inline const std::string FONT = "open the font";
inline const std::string PICTURE = "load the picture";
inline const std::string RECOLOURED = "load the picture to recolour";
