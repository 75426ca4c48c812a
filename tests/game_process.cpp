#include "game_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, so runGameProcess may poll the log before
// the child has created it.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The search resumes one byte after each match, so overlapping matches count: "aa" is found twice
// in "aaa".
int countOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
  return count;
}

// ---------------------------------------------------------------------------
// What a run's folder and its output hold
// ---------------------------------------------------------------------------

void copyResources(const fs::path& folder, const std::string& removed) {
  // The source is relative to the current folder, and the target folder must exist already; a
  // failed copy throws.
  fs::copy("resources", folder / "resources", fs::copy_options::recursive);
  if (!removed.empty()) {
    // remove returns false when there is no such file, so a misspelt name fails the test instead
    // of leaving a complete set. The assertion leaves this function only, not the test that called
    // it.
    ASSERT_TRUE(fs::remove(folder / "resources" / removed)) << removed;
  }
}

// startupLog takes the first entries of this table, so their order is part of the expected log.
// Another picture needs IMAGE_COUNT raised too: runGameProcess sends SIGTERM only when exactly
// that many lines are logged.
const char* const IMAGE_PATHS[IMAGE_COUNT] = {
    "resources/Sprites/UI/Buttons/actbt_0.png",
    "resources/Sprites/UI/Buttons/actbt_1.png",
    "resources/Sprites/UI/Buttons/fightbt_0.png",
    "resources/Sprites/UI/Buttons/fightbt_1.png",
    "resources/Sprites/UI/Buttons/itembt_0.png",
    "resources/Sprites/UI/Buttons/itembt_1.png",
    "resources/Sprites/UI/Buttons/mercybt_0.png",
    "resources/Sprites/UI/Buttons/mercybt_1.png",
    "resources/Sprites/UI/Battle/spr_target_0.png",
    "resources/Sprites/UI/Battle/spr_targetchoice_0.png",
    "resources/Sprites/UI/Battle/spr_targetchoice_1.png",
    "resources/Sprites/UI/Battle/spr_slice_o_0.png",
    "resources/Sprites/UI/Battle/spr_slice_o_1.png",
    "resources/Sprites/UI/Battle/spr_slice_o_2.png",
    "resources/Sprites/UI/Battle/spr_slice_o_3.png",
    "resources/Sprites/UI/Battle/spr_slice_o_4.png",
    "resources/Sprites/UI/Battle/spr_slice_o_5.png",
    "resources/Sprites/UI/spr_gameoverbg_0.png",
    "resources/Sprites/UI/kr.png",
    "resources/Sprites/UI/spr_hpname_0.png",
    "resources/Sprites/Germany/GermanyR1.png",
};

// The count must not exceed IMAGE_COUNT. With 2, the result is the rate's line followed by those
// of actbt_0.png and actbt_1.png; with 0 it is the rate's line alone.
std::string startupLog(int images, const std::string& setFps) {
  std::string log = setFps;
  for (int i = 0; i < images; i++) {
    log += std::string("INFO: Loading picture file from ") + IMAGE_PATHS[i] + " ......\n";
  }
  return log;
}

// Libraries under SDL write their own complaints to standard error (alsa-lib
// when it finds no card, libpng on a damaged picture, the Wayland client
// library when there is no session); these lines are not the game's.
const char* const LIBRARY_LINE_STARTS[] = {"ALSA lib ", "libpng error: ", "libpng warning: ",
                                           "error: XDG_RUNTIME_DIR "};

std::string withoutLibraryLines(const std::string& log) {
  std::istringstream in(log);
  std::string kept;
  for (std::string line; std::getline(in, line);) {
    bool library = false;
    // rfind from position 0 can match only at the line's start, so a game line that merely
    // contains one of these texts is kept.
    for (const char* start : LIBRARY_LINE_STARTS) library = library || line.rfind(start, 0) == 0;
    if (!library) kept += line + "\n";
  }
  // Each kept line got a newline back, even a last one that had none: "a\nb" has become "a\nb\n"
  // and loses the extra one here.
  if (!log.empty() && log.back() != '\n' && !kept.empty()) kept.pop_back();
  return kept;
}

std::string failureLine(const std::string& step, const std::string& file) {
  return "kestrune: could not " + step + " resources/" + file + "\n";
}

// ---------------------------------------------------------------------------
// Running the executable
// ---------------------------------------------------------------------------

// In the child: the output streams, the folder, the environment, then the
// game.
[[noreturn]] static void execGame(std::vector<char*>& argv, const fs::path& workingDir, int out,
                                  int err, bool terminate, const Environment& environment) {
  if (out < 0 || err < 0 || chdir(workingDir.c_str()) != 0) _exit(120);
  dup2(out, STDOUT_FILENO);
  dup2(err, STDERR_FILENO);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  for (const auto& [name, value] : environment) {
    if (value.empty()) unsetenv(name.c_str());
    else setenv(name.c_str(), value.c_str(), 1);
  }
  signal(SIGINT, SIG_DFL);  // a background job's is ignored, and SDL would leave it so
  if (!terminate) {
    const char* options = getenv("ASAN_OPTIONS");
    std::string asan = options == nullptr ? "" : std::string(options) + ":";
    setenv("ASAN_OPTIONS", (asan + "detect_leaks=0").c_str(), 1);
  }
  execv(argv[0], argv.data());
  _exit(121);
}

// Truncating drops the text of an earlier run in the same logs folder, which would otherwise be
// counted. A failure returns -1, which execGame turns into status 120.
static int openOutputFile(const fs::path& file) {
  return open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

// The executable and its arguments as execv takes them; storage holds the
// strings the pointers point into.
static std::vector<char*> argumentVector(std::vector<std::string>& storage) {
  // The storage must outlive the result and stay unchanged, since growing it could move the
  // strings. execv finds the end of the list by the null pointer.
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  return argv;
}

static std::vector<std::string> commandLine(const fs::path& exe,
                                            const std::vector<std::string>& args) {
  std::vector<std::string> storage = {exe.string()};
  storage.insert(storage.end(), args.begin(), args.end());
  return storage;
}

constexpr auto RUN_LIMIT = std::chrono::seconds(60);

// Past the deadline the child is killed, its status taken and the test failed.
static bool killedPastDeadline(pid_t pid, int& wstatus,
                               std::chrono::steady_clock::time_point deadline) {
  if (std::chrono::steady_clock::now() <= deadline) return false;
  kill(pid, SIGKILL);
  waitpid(pid, &wstatus, 0);
  ADD_FAILURE() << "the game did not end within a minute";
  return true;
}

// Waits for the child until the deadline, then kills it and fails the test.
static int waitUntil(pid_t pid, std::chrono::steady_clock::time_point deadline) {
  int wstatus = 0;
  while (waitpid(pid, &wstatus, WNOHANG) == 0) {
    if (killedPastDeadline(pid, wstatus, deadline)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return wstatus;
}

// Exit status 3 gives exited true, status 3 and signal 0; an end by SIGKILL gives false, -1 and 9.
static void takeStatus(GameRun& run, int wstatus) {
  run.exited = WIFEXITED(wstatus);
  run.status = run.exited ? WEXITSTATUS(wstatus) : -1;
  run.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
}

GameRun runGameProcess(const fs::path& exe, const fs::path& workingDir, const fs::path& logs,
                       const std::vector<std::string>& args, bool terminate,
                       const Environment& environment) {
  fs::path outFile = logs / "stdout.txt", errFile = logs / "stderr.txt";
  std::vector<std::string> storage = commandLine(exe, args);
  std::vector<char*> argv = argumentVector(storage);

  pid_t pid = fork();
  if (pid == 0) {
    execGame(argv, workingDir, openOutputFile(outFile), openOutputFile(errFile), terminate,
             environment);
  }
  GameRun run;
  if (pid < 0) return run;
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + RUN_LIMIT;
  bool signalled = !terminate;
  Clock::time_point sigtermAt{};
  int wstatus = 0;
  while (waitpid(pid, &wstatus, WNOHANG) == 0) {
    if (killedPastDeadline(pid, wstatus, deadline)) break;
    if (!signalled && countOf(readFile(errFile), "Loading picture file") == IMAGE_COUNT) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      kill(pid, SIGTERM);
      sigtermAt = Clock::now();
      signalled = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (terminate && signalled) {
    run.secondsAfterSigterm = std::chrono::duration<double>(Clock::now() - sigtermAt).count();
  }
  takeStatus(run, wstatus);
  run.out = readFile(outFile);
  run.err = readFile(errFile);
  return run;
}

// Whether the process has the file open, as /proc shows its descriptors.
static bool hasOpen(pid_t pid, const fs::path& file) {
  std::error_code error;
  fs::path wanted = fs::weakly_canonical(file, error);
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::error_code gone;
    if (fs::read_symlink(entry.path(), gone) == wanted) return true;
  }
  return false;
}

// The bytes the process has read so far (its rchar in /proc), 0 if unknown.
static uint64_t bytesRead(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return 0;
}

GameRun runGameSignalledWhileReading(const fs::path& exe, const fs::path& workingDir,
                                     const std::string& file, int signalNumber) {
  fs::path outFile = workingDir / "stdout.txt", errFile = workingDir / "stderr.txt";
  std::vector<std::string> storage = commandLine(exe, {});
  std::vector<char*> argv = argumentVector(storage);
  pid_t pid = fork();
  if (pid == 0) {
    execGame(argv, workingDir, openOutputFile(outFile), openOutputFile(errFile), true, {});
  }
  GameRun run;
  if (pid < 0) return run;
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + RUN_LIMIT;
  std::error_code error;
  uint64_t fileSize = fs::file_size(workingDir / file, error);
  Clock::time_point signalAt{};
  int wstatus = 0;
  while (waitpid(pid, &wstatus, WNOHANG) == 0) {
    if (killedPastDeadline(pid, wstatus, deadline)) break;
    // The file is read in a few milliseconds, which a loaded machine can let
    // pass between two looks; having read at least its size also counts, as
    // the load's longer part (the sound's conversion) comes after the read.
    bool reading = hasOpen(pid, workingDir / file) || bytesRead(pid) >= fileSize;
    if (signalAt == Clock::time_point{} && reading) {
      kill(pid, signalNumber);
      signalAt = Clock::now();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (signalAt != Clock::time_point{}) {
    run.secondsAfterSigterm = std::chrono::duration<double>(Clock::now() - signalAt).count();
  } else {
    ADD_FAILURE() << "the game never opened or read " << file;
  }
  takeStatus(run, wstatus);
  run.out = readFile(outFile);
  run.err = readFile(errFile);
  return run;
}

// Reads up to the given number of lines from the pipe, a byte at a time, so
// that nothing after them is taken; stops early at the end of the stream or
// at the deadline.
static std::string readLines(int pipe, int lines, std::chrono::steady_clock::time_point deadline) {
  std::string text;
  while (lines > 0) {
    // The time left is worked out anew for each byte, so a slow trickle of output cannot stretch
    // the deadline.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{pipe, POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char byte = 0;
    // A closed write end also wakes poll; read then returns 0 and the loop stops.
    if (read(pipe, &byte, 1) != 1) break;
    text += byte;
    if (byte == '\n') lines--;
  }
  return text;
}

GameRun runGameIntoBrokenPipe(const fs::path& exe, const fs::path& workingDir,
                              const fs::path& logs, const std::vector<std::string>& args,
                              BrokenPipe broken, bool terminate, const Environment& environment) {
  bool pipedOut = broken.stream == STDOUT_FILENO;
  fs::path file = logs / (pipedOut ? "stderr.txt" : "stdout.txt");  // the other stream's
  std::vector<std::string> storage = commandLine(exe, args);
  std::vector<char*> argv = argumentVector(storage);
  GameRun run;
  int ends[2] = {-1, -1};
  // With O_CLOEXEC the game keeps only its dup2 copy of the write end. Holding a read end itself,
  // it would keep the pipe from ever breaking.
  if (pipe2(ends, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipe";
    return run;
  }
  // A reader that takes nothing is gone before the game starts.
  if (broken.linesRead == 0) close(ends[0]);

  pid_t pid = fork();
  if (pid == 0) {
    int other = openOutputFile(file);
    execGame(argv, workingDir, pipedOut ? ends[1] : other, pipedOut ? other : ends[1], terminate,
             environment);
  }
  // The parent's copy of the write end must go, or readLines would not see the end of the stream
  // when the game exits.
  close(ends[1]);
  auto deadline = std::chrono::steady_clock::now() + RUN_LIMIT;
  std::string taken;
  if (broken.linesRead > 0) {
    taken = readLines(ends[0], broken.linesRead, deadline);
    close(ends[0]);
  }
  // This check must come before kill: a process id of -1 would send SIGTERM to every process the
  // user may signal.
  if (pid < 0) return run;
  if (terminate) kill(pid, SIGTERM);
  // The deadline was set before the reading, so reading and waiting share one minute.
  takeStatus(run, waitUntil(pid, deadline));
  (pipedOut ? run.out : run.err) = taken;
  (pipedOut ? run.err : run.out) = readFile(file);
  return run;
}
