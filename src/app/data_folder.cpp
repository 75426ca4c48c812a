// Where the game's files are. Every asset is opened by a path relative to
// the working directory ("resources/..."), and the log shows those paths;
// so before start-up the game moves into the folder that holds resources/:
// the working directory itself (a checkout, or a player who starts it from
// its folder), else the executable's own folder (a build tree, an unpacked
// archive), else the installed data folder found from the executable's
// folder (<prefix>/bin/kestrune reads <prefix>/share/kestrune), so that a
// moved or unpacked install tree works as well. A resources/ folder that does
// not hold the game's files (an empty one, or a folder of that name kept for
// something else in a player's home) is passed over, with a log line; the
// log names the folder the game moved into.
#include <cstdio>

#include "game.h"

namespace fs = std::filesystem;

// The installed data folder as seen from the installed executable's folder,
// KESTRUNE_DATA_FROM_BIN, comes from the build's install directories:
// "../share/kestrune" from bin/ (cmake --install) or games/ (the package).

// A path from a UTF-8 string, as SDL hands them out on every platform.
static fs::path pathFromUtf8(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

static std::string utf8Of(const fs::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::vector<fs::path> dataFolderCandidates(const fs::path& workingDir, const fs::path& exeDir) {
  if (exeDir.empty()) return {workingDir};  // the executable's folder is unknown
  return {workingDir, exeDir, (exeDir / pathFromUtf8(KESTRUNE_DATA_FROM_BIN)).lexically_normal()};
}

// The file that tells the game's resources/ from another folder of that
// name: one every copy holds (the package, the zips, the web page's data)
// and start-up never reads, so that a missing or damaged asset of the game's
// own folder is reported by its step, not taken for a foreign folder.
const char* const DATA_FOLDER_MARK = "resources/Sprites/UI/Fonts/OFL.txt";  // the font's licence

static bool holdsGameFiles(const fs::path& folder) {
  std::error_code error;
  return fs::is_regular_file(folder / pathFromUtf8(DATA_FOLDER_MARK), error);
}

fs::path chooseDataFolder(const fs::path& workingDir, const fs::path& exeDir) {
  for (const fs::path& folder : dataFolderCandidates(workingDir, exeDir)) {
    if (holdsGameFiles(folder)) return folder;
  }
  return {};
}

// A line for each resources/ folder passed over on the way to the chosen one
// (or to the end, when none is chosen).
static void logPassedOver(const fs::path& workingDir, const fs::path& exeDir,
                          const fs::path& chosen) {
  for (const fs::path& folder : dataFolderCandidates(workingDir, exeDir)) {
    if (folder == chosen) return;
    std::error_code error;
    if (!fs::is_directory(folder / "resources", error)) continue;
    SDL_Log("Passed over %s: it does not hold %s", utf8Of(folder / "resources").c_str(),
            DATA_FOLDER_MARK);
  }
}

// The executable's folder as SDL finds it (no SDL_Init needed), or empty.
static fs::path executableFolder() {
  char* base = SDL_GetBasePath();
  if (base == nullptr) return {};
  fs::path folder = pathFromUtf8(base);
  SDL_free(base);
  return folder.has_filename() ? folder : folder.parent_path();  // SDL ends it with a separator
}

void enterDataFolder() {
  std::error_code error;
  fs::path workingDir = fs::current_path(error);
  fs::path exeDir = executableFolder();
  fs::path folder = chooseDataFolder(workingDir, exeDir);
  logPassedOver(workingDir, exeDir, folder);
  if (folder.empty()) {
    // Start-up goes on here and stops at its first file, with that file's
    // exit code and line after this one.
    std::string looked;
    for (const fs::path& candidate : dataFolderCandidates(workingDir, exeDir)) {
      looked += (looked.empty() ? "" : ", ") + utf8Of(candidate);
    }
    std::fprintf(stderr, "kestrune: no resources folder in %s\n", looked.c_str());
    return;
  }
  if (folder == workingDir) return;
  fs::current_path(folder, error);
  SDL_Log("Playing with the game's files in %s", utf8Of(folder).c_str());
}
