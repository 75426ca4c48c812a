// Starts a program under Wine as Explorer does on a double click (a console
// of its own: CREATE_NEW_CONSOLE, no standard handles handed down), or with
// --console as cmd does (the console and the handles of this program), and
// reports what a player would see: the text of a message box the program
// shows (closing it with OK), or none, then the program's exit code.
//   double_click.exe [--console] SECONDS PROGRAM [ARGUMENT]
// prints "box: TEXT" for each message box (its lines joined by " | "), then
// "exit: CODE", or "timeout" when the program is still running after
// SECONDS (it is then ended).
#define WIN32_LEAN_AND_MEAN
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

// A message box is a dialog (class #32770) whose text is its control 0xFFFF.
struct search { DWORD process; HWND found; };

static BOOL CALLBACK find_box(HWND window, LPARAM data) {
  struct search* search = (struct search*)data;
  DWORD process = 0;
  wchar_t class_name[16];
  GetWindowThreadProcessId(window, &process);
  if (process != search->process || !IsWindowVisible(window)) return TRUE;
  if (GetClassNameW(window, class_name, 16) == 0 || wcscmp(class_name, L"#32770") != 0) return TRUE;
  search->found = window;
  return FALSE;
}

static void print_box(HWND box) {
  wchar_t text[4096];
  char utf8[16384];
  int length = GetDlgItemTextW(box, 0xFFFF, text, 4096), i;
  for (i = 0; i < length; i++) {
    if (text[i] == L'\r') text[i] = L' ';
    if (text[i] == L'\n') text[i] = L'|';
  }
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, NULL, NULL);
  printf("box: %s\n", utf8);
  fflush(stdout);
}

int wmain(int argc, wchar_t** argv) {
  int first = 1, own_console = 1;
  if (argc > 1 && wcscmp(argv[1], L"--console") == 0) { own_console = 0; first = 2; }
  if (argc < first + 2) {
    fprintf(stderr, "usage: double_click.exe [--console] SECONDS PROGRAM [ARGUMENT]\n");
    return 2;
  }
  int seconds = _wtoi(argv[first]);
  wchar_t command[2048];
  swprintf(command, 2048, L"\"%ls\"%ls%ls", argv[first + 1], argc > first + 2 ? L" " : L"",
           argc > first + 2 ? argv[first + 2] : L"");
  STARTUPINFOW startup;
  ZeroMemory(&startup, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started;
  if (!CreateProcessW(NULL, command, NULL, NULL, FALSE, own_console ? CREATE_NEW_CONSOLE : 0, NULL,
                      NULL, &startup, &started)) {
    fprintf(stderr, "cannot start %ls: error %lu\n", command, GetLastError());
    return 2;
  }
  for (int tenth = 0; tenth < seconds * 10; tenth++) {
    if (WaitForSingleObject(started.hProcess, 100) == WAIT_OBJECT_0) {
      DWORD code = 0;
      GetExitCodeProcess(started.hProcess, &code);
      printf("exit: %ld\n", (long)code);
      return 0;
    }
    struct search search = {started.dwProcessId, NULL};
    EnumWindows(find_box, (LPARAM)&search);
    if (search.found != NULL) {
      print_box(search.found);
      SendMessageW(search.found, WM_COMMAND, IDOK, 0);
    }
  }
  TerminateProcess(started.hProcess, 1);
  printf("timeout\n");
  return 0;
}
