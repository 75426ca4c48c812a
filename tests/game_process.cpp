#include "game_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int countOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
  return count;
}

// In the child: the output files, the folder, the environment, then the game.
[[noreturn]] static void execGame(std::vector<char*>& argv, const fs::path& workingDir,
                                  const fs::path& outFile, const fs::path& errFile,
                                  bool terminate, const Environment& environment) {
  int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0 || err < 0 || chdir(workingDir.c_str()) != 0) _exit(120);
  dup2(out, STDOUT_FILENO);
  dup2(err, STDERR_FILENO);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  for (const auto& [name, value] : environment) {
    if (value.empty()) unsetenv(name.c_str());
    else setenv(name.c_str(), value.c_str(), 1);
  }
  if (!terminate) {
    const char* options = getenv("ASAN_OPTIONS");
    std::string asan = options == nullptr ? "" : std::string(options) + ":";
    setenv("ASAN_OPTIONS", (asan + "detect_leaks=0").c_str(), 1);
  }
  execv(argv[0], argv.data());
  _exit(121);
}

GameRun runGameProcess(const fs::path& exe, const fs::path& workingDir, const fs::path& logs,
                       const std::vector<std::string>& args, bool terminate,
                       const Environment& environment) {
  fs::path outFile = logs / "stdout.txt", errFile = logs / "stderr.txt";
  std::vector<std::string> storage = {exe.string()};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) execGame(argv, workingDir, outFile, errFile, terminate, environment);
  GameRun run;
  if (pid < 0) return run;
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + std::chrono::seconds(60);
  bool signalled = !terminate;
  Clock::time_point sigtermAt{};
  int wstatus = 0;
  while (waitpid(pid, &wstatus, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      ADD_FAILURE() << "the game did not end within a minute";
      break;
    }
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
  run.exited = WIFEXITED(wstatus);
  run.status = run.exited ? WEXITSTATUS(wstatus) : -1;
  run.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
  run.out = readFile(outFile);
  run.err = readFile(errFile);
  return run;
}
