#!/usr/bin/env bash
# The Windows installer under Wine, run silently (/S) as a player's scripts
# and software managers run it, in a Wine prefix and an X server of its own:
#   an older version (made here from the same zip, with one more file) is
#   installed, then this one over it: every file of the zip with DLLs in
#   %LOCALAPPDATA%\Programs\Kestrune, byte for byte, and the older file gone;
#   the Start-menu shortcut points at the exe in its folder, no desktop
#   shortcut; the entry in the list of installed programs (name, version,
#   publisher, icon, size, the quiet uninstall command);
#   the game started from the shortcut shows its window, and while it runs
#   the installer and the uninstaller refuse (exit 2) and leave every file;
#   the quiet uninstall command leaves no file, folder, shortcut or entry;
#   /D= installs into another folder, whose parent keeps its other files;
#   the pages are English, or Chinese in a Chinese locale.
# usage: installer-test.sh [SETUP_EXE] (default: tools/windows/build.sh's)
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
out=$top/build-windows
setup=${1:-$(find "$out" -maxdepth 1 -name 'kestrune-*-win64-setup.exe' | head -n 1)}
[ -f "$setup" ] || { echo "no installer: run tools/windows/build.sh first" >&2; exit 1; }
setup=$(realpath "$setup")
version=$(basename "$setup" -win64-setup.exe)
version=${version#kestrune-}
zip=$out/kestrune-$version-win64.zip
bash "$top/tools/install-deps.sh" windows || exit 1

. "$top/tools/windows/wine-lib.sh"
start_private_wine || exit 1
gcc -O2 -o "$work/close_window" "$top/tools/windows/close_window.c" -lX11 || exit 1
failures=0 passes=0
check() {  # condition (0 or 1), what it shows, detail on failure
  if [ "$1" -eq 0 ]; then echo "ok: $2"; passes=$((passes + 1))
  else echo "FAIL: $2${3:+: $3}"; failures=$((failures + 1)); fi
}

windows_var() { wine cmd /c echo "%$1%" 2> /dev/null | tr -d '\r'; }
local_app_data=$(windows_var LOCALAPPDATA)
install_win="$local_app_data\\Programs\\Kestrune"
install_dir=$(winepath -u "$install_win" 2> /dev/null)
menu_dir=$(winepath -u "$(windows_var APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs" 2> /dev/null)
desktop_dir=$(winepath -u "$(windows_var USERPROFILE)\\Desktop" 2> /dev/null)
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrune'
# One value of the program's entry, or nothing.
entry() { wine reg query "$key" /v "$1" 2> /dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"; }
run_setup() { timeout 120 wine "$@" > /dev/null 2>&1; }

unzip -q "$zip" -d "$work/zip"
zipped=$work/zip/kestrune-$version-win64

echo "== an older version, then this one over it"
mkdir -p "$work/old"
cp "$zip" "$work/old/kestrune-0.9-old-win64.zip"
echo "a file only the older version has" > "$work/stale.txt"
SOURCE_DATE_EPOCH=0 bash "$top/tools/windows/installer.sh" "$work/old/kestrune-0.9-old-win64.zip" \
  "$work/old/setup.exe" "$work/stale.txt" > /dev/null || exit 1
run_setup "$work/old/setup.exe" /S
code=$?
[ "$code" = 0 ] && [ -f "$install_dir/stale.txt" ] && [ "$(entry DisplayVersion)" = 0.9-old ]
check $? "the older version installs silently, with its extra file" "exit $code"
run_setup "$setup" /S
code=$?
check "$([ "$code" = 0 ]; echo $?)" "this version installs silently over it" "exit $code"
diff -r -x uninstall.exe "$zipped" "$install_dir" > "$work/diff" 2>&1
check $? "the installed files are the zip's, byte for byte, and the older file is gone" "$(head -5 "$work/diff")"
[ -f "$install_dir/uninstall.exe" ]
check $? "the uninstaller is installed beside the game"

lnk=$menu_dir/Kestrune.lnk
# The shortcut's target path is stored in the code page, its folder in UTF-16.
# (strings may take a length byte before a string for a letter)
ends_with() { END=$1 awk '{ end = ENVIRON["END"]
                              if (tolower(substr($0, length($0) - length(end) + 1)) == tolower(end)) found = 1 }
                            END { exit !found }'; }
[ -f "$lnk" ] && strings -a "$lnk" | ends_with "$install_win\\kestrune.exe" &&
  strings -a -el "$lnk" | ends_with "$install_win"
check $? "the Start-menu shortcut starts $install_win\\kestrune.exe in its folder" \
  "$(strings -a "$lnk" 2> /dev/null | grep -i kestrune; strings -a -el "$lnk" 2> /dev/null)"
[ ! -e "$desktop_dir/Kestrune.lnk" ]
check $? "no desktop shortcut unless asked for"

size_kb=$(du -sk --apparent-size "$zipped" | cut -f1)
while IFS='|' read -r name expected; do
  value=$(entry "$name")
  check "$([ "$value" = "$expected" ]; echo $?)" "installed programs: $name" "\"$value\", not \"$expected\""
done <<ENTRIES
DisplayName|Kestrune
DisplayVersion|$version
Publisher|The Kestrune developers
DisplayIcon|$install_win\\kestrune.exe,0
InstallLocation|$install_win
UninstallString|"$install_win\\uninstall.exe"
QuietUninstallString|"$install_win\\uninstall.exe" /S
EstimatedSize|$(printf '0x%x' "$size_kb")
ENTRIES

echo "== the game started from the shortcut, and both refusing while it runs"
wine start /unix "$lnk" > /dev/null 2>&1 &
game=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name "^Kestrune 设计者" 2> /dev/null | head -n 1)
check "$([ -n "$window" ]; echo $?)" "the shortcut starts the game: its window appears"
if [ -n "$window" ]; then
  (cd "$install_dir" && find . -type f -exec sha256sum {} + | LC_ALL=C sort) > "$work/before"
  run_setup "$setup" /S
  code=$?
  check "$([ "$code" = 2 ]; echo $?)" "the installer refuses while the game runs" "exit $code"
  run_setup "$install_dir/uninstall.exe" /S "_?=$install_win"
  code=$?
  check "$([ "$code" = 2 ]; echo $?)" "the uninstaller refuses while the game runs" "exit $code"
  (cd "$install_dir" && find . -type f -exec sha256sum {} + | LC_ALL=C sort) > "$work/after"
  cmp -s "$work/before" "$work/after" && [ -n "$(entry DisplayName)" ] && [ -f "$lnk" ]
  check $? "both leave every file, the shortcut and the entry"
  "$work/close_window" "$window"
fi
# (start hands the shortcut to the shell and does not wait for the game: the
# game's own process is watched)
# (by the exe's whole path, in this Wine prefix only: other Wines may run)
game_processes() {
  local pid
  for pid in $(pgrep -f 'kestrune\.exe'); do
    grep -qzxF "WINEPREFIX=$WINEPREFIX" "/proc/$pid/environ" 2> /dev/null &&
      tr '\0' ' ' < "/proc/$pid/cmdline" | grep -iF "$install_win\kestrune.exe"
  done
}
for _ in $(seq 300); do [ -n "$(game_processes)" ] || break; sleep 0.1; done
[ -z "$(game_processes)" ]
check $? "the game started from the shortcut ends at its window's close message" "$(game_processes)"
wait "$game"

echo "== the quiet uninstall command"
command=$(entry QuietUninstallString)
# the quoted program and its argument, as Windows starts it; the uninstaller
# copies itself away and removes the folder from there
program=${command%\" *}
program=${program#\"}
wine "$program" "${command##*\" }" > /dev/null 2>&1
for _ in $(seq 300); do [ -e "$install_dir" ] || break; sleep 0.1; done
[ ! -e "$install_dir" ]
check $? "the folder is gone" "left $(find "$install_dir" -type f 2> /dev/null | sed "s|^$install_dir/||" | LC_ALL=C sort | tr "\n" " ")"
[ ! -e "$lnk" ] && [ -z "$(entry DisplayName)" ] &&
  ! wine reg query 'HKCU\Software\Kestrune' > /dev/null 2>&1
check $? "the shortcut, the program's entry and the game's own key are gone"

echo "== /D= another folder"
parent=$WINEPREFIX/drive_c/Games
mkdir -p "$parent"
echo "another game's file" > "$parent/other.txt"
run_setup "$setup" /S '/D=C:\Games\Kestrune'
code=$?
[ "$code" = 0 ] && diff -r -x uninstall.exe "$zipped" "$parent/Kestrune" > /dev/null &&
  [ "$(entry InstallLocation)" = 'C:\Games\Kestrune' ]
check $? "/D= installs there" "exit $code, InstallLocation $(entry InstallLocation)"
run_setup "$parent/Kestrune/uninstall.exe" /S '_?=C:\Games\Kestrune'
rm -f "$parent/Kestrune/uninstall.exe"  # run in place, it cannot remove itself
rmdir "$parent/Kestrune" 2> /dev/null
[ ! -e "$parent/Kestrune" ] && [ "$(ls "$parent")" = other.txt ]
check $? "its uninstall leaves only the other file in the parent folder" "$(find "$parent" | head)"

# The titles of the visible windows whose title begins with "Kestrune", one
# a line (a window may go between the search and the reading of its title).
kestrune_titles() {
  local window
  for window in $(xdotool search --onlyvisible --name "^Kestrune" 2> /dev/null); do
    xdotool getwindowname "$window" 2> /dev/null
  done
}

# The pages: English, and Simplified Chinese where the user's language is
# Chinese (Wine takes it from the locale, made here: no root needed). The
# window's title is the page's caption; the installer is then ended. The
# titles are read for up to 60 s, until one is the caption: once, in CI, no
# window had a title to read 30 s after the start (an installer window found
# and gone before its title was read reads as no title).
echo "== the pages' language"
mkdir -p "$work/locales"
localedef -i zh_CN -f UTF-8 "$work/locales/zh_CN.UTF-8" 2> /dev/null
while IFS='|' read -r locale caption; do
  LOCPATH=$work/locales LC_ALL=$locale wine "$setup" > /dev/null 2>&1 &
  shown=$!
  titles=
  for _ in $(seq 120); do
    titles=$(kestrune_titles)
    echo "$titles" | grep -qxF "$caption" && break
    sleep 0.5
  done
  echo "$titles" | grep -qxF "$caption"
  check $? "in $locale the installer's pages are titled \"$caption\"" "\"$(echo "$titles" | paste -sd '|')\""
  kill "$shown" 2> /dev/null
  wait "$shown"
  timeout 20 wineserver -k 2> /dev/null
done <<'LANGUAGES'
C.UTF-8|Kestrune Setup
zh_CN.UTF-8|Kestrune 安装
LANGUAGES

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
