// A failed start-up, seen by a Windows player who double-clicked the game.
// The exe is a console program: started from Explorer or a shortcut,
// Windows gives it a console of its own, which closes with the game, so the
// error text printed there would vanish within a second. Then the same text
// also goes into a message box, and the game exits once the player has read
// it. Started from a console (cmd, PowerShell: the console has other
// processes), with its output redirected (a file, a pipe) or on any other
// system, the game never waits: whoever started it reads the streams.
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

void showStartupErrorBox(const std::string& text) {
  if (!ownsItsConsole()) return;
  MessageBoxW(nullptr, wideOf(text).c_str(), L"Kestrune could not start",
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

#else

void showStartupErrorBox(const std::string&) {}

#endif
