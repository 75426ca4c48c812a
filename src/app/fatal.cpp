// The exits for a fatal error: start-up's steps, the registry and the asset
// files end the game through here. These routines call nothing of the
// game's own, so that every file may call them.
//
// On Windows a player who double-clicked the game also sees the error in a
// message box: the exe is a console program, and started from Explorer or a
// shortcut Windows gives it a console of its own, which closes with the
// game, so the text printed there would vanish within a second. Started
// from a console (cmd, PowerShell: the console has other processes), with
// its output redirected (a file, a pipe) or on any other system, the game
// never waits: whoever started it reads the streams.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

static bool isConsole(DWORD stream) {
  return GetFileType(GetStdHandle(stream)) == FILE_TYPE_CHAR;
}

// The console is the game's alone (a console program started from another
// console shares it with that console's shell) and its window is shown.
// Wine run from a terminal also gives the game a console of its own, with a
// hidden window: the terminal shows the text, and nothing waits there; so
// does Windows Terminal, whose tab stays open after a failed start.
static bool ownsItsConsole() {
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1 && IsWindowVisible(GetConsoleWindow()) &&
         isConsole(STD_OUTPUT_HANDLE) && isConsole(STD_ERROR_HANDLE);
}

static std::wstring wideOf(const std::string& text) {
  int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

// The text of a failed start-up in a box, for a double-clicked game; the
// game exits once the player closes it.
static void showErrorBox(const std::string& text) {
  if (!ownsItsConsole()) return;
  MessageBoxW(nullptr, wideOf(text).c_str(), L"Kestrune could not start",
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

#else

static void showErrorBox(const std::string&) {}

#endif

// SDL's error text on standard output, as SDL words it, then the exit code.
void fatalSdlError(int code) {
  std::string text = SDL_GetError();
  std::printf("%s", text.c_str());
  std::fflush(stdout);
  showErrorBox(text);
  std::exit(code);
}

// SDL's error text on standard output as above; then one line on standard
// error with the step and the file, which SDL's text does not always name
// (a damaged sound gives "Missing data chunk in WAVE file"), so that a
// player knows what to restore.
void fatalFileError(int code, const char* step, const std::string& path) {
  std::string text = SDL_GetError();
  std::printf("%s", text.c_str());
  std::fflush(stdout);
  std::string line = std::string("kestrune: could not ") + step + " " + path;
  std::fprintf(stderr, "%s\n", line.c_str());
  showErrorBox(text + "\n\n" + line);
  std::exit(code);
}
