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
