#!/usr/bin/env bash
# The game as a player installs it, checked from outside in two trees:
#   1. `cmake --install` of the build (the argument) into a temporary prefix;
#   2. the .deb of tools/package-deb.sh, unpacked with dpkg-deb -x into a
#      temporary root (nothing is installed on the system).
# In both, the installed executable started from / with the dummy drivers
# runs frames and ends with 0 and the whole shutdown log on SIGTERM; the
# data, the licences, NEWS, the desktop entry, the icons and the metainfo
# are where the freedesktop standards want them, desktop-file-validate and
# appstreamcli validate --pedantic have nothing to say, and the manual page
# names F10, F11, resizing and the controller and points only at installed
# files. For the package also: dpkg-deb --info shows the dependencies
# dpkg-shlibdeps computed, and lintian reports no error and no warning but
# the one kept (see LINTIAN_KEPT).
#   bash tests/install_tree.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath "${1:?usage: install_tree.sh BUILD_DIR}")
bash "$root/tools/install-deps.sh" test
tmp=$(mktemp -d)
# cmake --install rewrites the build's install_manifest.txt, which a
# player's uninstall reads: keep the one that was there.
manifest=$build/install_manifest.txt
[ ! -f "$manifest" ] || cp -p "$manifest" "$tmp/manifest"
# shellcheck disable=SC2317  # run by the trap below
restore() {
  if [ -f "$tmp/manifest" ]; then cp -p "$tmp/manifest" "$manifest"; else rm -f "$manifest"; fi
  rm -rf "$tmp"
}
trap restore EXIT

APP_ID=org.kestrune.kestrune
ICON_SIZES=(16 32 48 64 128 256)
IMAGE_COUNT=21
# The font's file name is fixed by the game's asset table (defaultV2.ttf),
# though the font inside is OpenType with CFF outlines.
LINTIAN_KEPT=(opentype-font-wrong-filename)
SHUTDOWN_TAIL="INFO: Destroy Font default Size 24
INFO: Destroy Font default Size 30
INFO: Free Music 1
INFO: Free Music mus_gameover
INFO: Free Chunk menuconfirm
INFO: Free Chunk menumove
INFO: Free Chunk slice
INFO: Free Chunk uifont
INFO: SDL_ttf Quit
INFO: SDL_image Quit
INFO: Close Audio
INFO: SDL_mixer Quit
INFO: SDL2 Quit"

status=0
fail() {
  echo "install_tree: FAIL: $*" >&2
  status=1
}

# Starts the executable from / and, once every image is loaded and a second
# of frames has run, sends SIGTERM: the game must end with 0 after the whole
# shutdown log, having read its files by their relative paths.
start_from_root() {
  local exe=$1 what=$2 out=$tmp/out err=$tmp/err code=0
  (cd / && exec env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$exe" > "$out" 2> "$err") &
  local pid=$!
  for ((i = 0; i < 600; i++)); do
    [ "$(grep -c 'Loading picture file' "$err" || true)" -eq "$IMAGE_COUNT" ] && break
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
  done
  sleep 1
  kill -TERM "$pid" 2> /dev/null || true
  wait "$pid" || code=$?
  [ "$code" -eq 0 ] || fail "$what: started from /, ended with $code: $(cat "$out") $(tail -3 "$err")"
  [ ! -s "$out" ] || fail "$what: printed on standard output: $(cat "$out")"
  [ "$(head -1 "$err")" = "INFO: SET_FPS -> 60.000000" ] || fail "$what: first line $(head -1 "$err")"
  grep -qx 'INFO: Loading picture file from resources/Sprites/UI/Buttons/actbt_0.png ......' "$err" ||
    fail "$what: no relative path in the first image's line"
  grep -qx 'INFO: Destroy Texture FPS' "$err" || fail "$what: ran no frames (no frame-rate line)"
  [ "$(tail -13 "$err")" = "$SHUTDOWN_TAIL" ] || fail "$what: shutdown log ends: $(tail -13 "$err")"
  echo "install_tree: $what: started from /, ran frames, ended with $code after the shutdown log"
}

# The installed manual page, as man shows it: it names the window's keys,
# its resizing and the controller, and every file of its SEE ALSO is
# installed beside it
# (the page names them below the prefix the build was configured for).
check_manual_page() {  # installed prefix, configured prefix, what
  local prefix=$1 manual_prefix=$2 what=$3 page=$1/share/man/man6/kestrune.6.gz text phrase missing="" file
  text=$(MANWIDTH=10000 man -l "$page" 2> /dev/null | tr -s ' \n' '  ')
  for phrase in F10 F11 resized fullscreen "game controller"; do
    [[ "$text" == *"$phrase"* ]] || missing+=" \"$phrase\""
  done
  [ -z "$missing" ] || fail "$what: the manual page does not name$missing"
  local named=0
  for file in $(MANWIDTH=10000 man -l "$page" 2> /dev/null | sed -n "/^SEE ALSO/,\$p" | grep -o "/[^ ,()]*"); do
    named=$((named + 1))
    [ -f "$prefix${file#"$manual_prefix"}" ] || fail "$what: the manual page's SEE ALSO names $file, not installed"
  done
  [ "$named" -ge 2 ] || fail "$what: the manual page's SEE ALSO names $named installed files, not NEWS and copyright"
  echo "install_tree: $what: the manual page names the window's keys and the controller, its SEE ALSO is installed"
}

# The files of an installed tree: bin is where the executable is, share the
# data root (<prefix>/share), data_folder the game's data folder as the build
# was configured (the desktop entry starts the game there).
check_tree() {
  local exe=$1 share=$2 what=$3 data_folder=$4
  [ -x "$exe" ] || fail "$what: no executable $exe"
  diff -r "$root/resources" "$share/kestrune/resources" > "$tmp/diff" ||
    fail "$what: share/kestrune/resources differs from resources/: $(head -5 "$tmp/diff")"
  cmp -s "$root/LICENSE" "$share/doc/kestrune/LICENSE" || fail "$what: no LICENSE in share/doc/kestrune"
  cmp -s "$root/resources/Sprites/UI/Fonts/OFL.txt" "$share/doc/kestrune/OFL.txt" ||
    fail "$what: no font licence in share/doc/kestrune"
  { grep -q '^License: Expat$' "$share/doc/kestrune/copyright" &&
    grep -q '^License: OFL-1.1$' "$share/doc/kestrune/copyright"; } ||
    fail "$what: share/doc/kestrune/copyright lacks a licence"

  cmp -s "$root/NEWS" "$share/doc/kestrune/NEWS" || fail "$what: no NEWS in share/doc/kestrune"

  # Clean: not an error, a warning, a hint or a pedantic remark.
  local desktop=$share/applications/$APP_ID.desktop
  desktop-file-validate "$desktop" > "$tmp/validate" 2>&1
  [ ! -s "$tmp/validate" ] || fail "$what: desktop-file-validate says: $(cat "$tmp/validate")"
  if desktop-file-validate "$desktop"; then
    grep -qx 'Exec=kestrune' "$desktop" || fail "$what: the desktop entry does not start kestrune"
    grep -qx 'Icon=kestrune' "$desktop" || fail "$what: the desktop entry's icon is not kestrune"
    grep -qx 'StartupWMClass=kestrune' "$desktop" || fail "$what: the desktop entry names no window class"
    # started from the menu in the package's data folder, not in a home that may hold a resources/
    grep -qxF "Path=$data_folder" "$desktop" || fail "$what: the desktop entry does not start in $data_folder"
  else
    fail "$what: desktop-file-validate $desktop"
  fi
  local size icon
  for size in "${ICON_SIZES[@]}"; do
    icon=$share/icons/hicolor/${size}x${size}/apps/kestrune.png
    # a PNG's width and height are the big-endian words at byte 16
    [ "$(od -An -tx1 -j16 -N8 "$icon" 2> /dev/null | tr -d ' \n')" = "$(printf '%08x%08x' "$size" "$size")" ] ||
      fail "$what: no ${size}x${size} PNG at $icon"
  done
  local metainfo=$share/metainfo/$APP_ID.metainfo.xml
  # Clean: success, and no line but the success line (whose tick is a
  # question mark where the locale has no UTF-8, as on a fresh root).
  if ! appstreamcli validate --pedantic --no-net "$metainfo" > "$tmp/validate" 2>&1 ||
     grep -qv 'Validation was successful\.$' "$tmp/validate"; then
    fail "$what: appstreamcli validate --pedantic: $(cat "$tmp/validate")"
  fi
  local tag
  for tag in '<control>gamepad</control>' 'type="development"' '<lang>zh_CN</lang>' \
             '<url type="bugtracker">' '<url type="vcs-browser">' '<name xml:lang="zh_CN">' \
             '<summary xml:lang="zh_CN">'; do
    grep -qF "$tag" "$metainfo" || fail "$what: the metainfo lacks $tag"
  done
  grep -q "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$metainfo" ||
    fail "$what: the metainfo does not launch the desktop entry"
  [ "$(grep -c '<image>https://' "$metainfo")" -eq "$(find "$root/docs/screenshots" -mindepth 1 -maxdepth 1 | wc -l)" ] ||
    fail "$what: the metainfo does not show every screenshot of the README"
  echo "install_tree: $what: files in place, desktop-file-validate and appstreamcli validate pass"
}

# 1. cmake --install into a temporary prefix.
prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" > "$tmp/install.log" || { cat "$tmp/install.log" >&2; exit 1; }
configured_prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
check_tree "$prefix/bin/kestrune" "$prefix/share" "cmake --install" "$configured_prefix/share/kestrune"
check_manual_page "$prefix" "$configured_prefix" "cmake --install"
start_from_root "$prefix/bin/kestrune" "cmake --install"
# The uninstall target removes every installed file and the folders they
# leave empty; a folder that holds another program's file stays.
cmake --install "$build" --prefix "$tmp/shared" > /dev/null
mkdir -p "$tmp/shared/share/applications"
touch "$tmp/shared/share/applications/other.desktop"
cmake --build "$build" --target uninstall > "$tmp/uninstall.log" || fail "uninstall: $(cat "$tmp/uninstall.log")"
left=$(cd "$tmp/shared" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')
[ "$left" = "./share ./share/applications ./share/applications/other.desktop " ] ||
  fail "uninstall: left $left"
echo "install_tree: cmake --build --target uninstall: no file and no empty folder left"

# 2. The Debian package, unpacked.
deb=$(JOBS=${JOBS:-4} bash "$root/tools/package-deb.sh" "$tmp/deb" | tail -1)  # beside the other tests: 4 cores
dpkg-deb --info "$deb" > "$tmp/info"
cat "$tmp/info"
field() { dpkg-deb -f "$deb" "$1"; }
depends=$(field Depends)
for library in libc6 libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0; do
  # dpkg-shlibdeps writes each library with the lowest version it needs
  [[ ", $depends," == *", $library (>= "* ]] || fail "package: Depends lacks $library: $depends"
done
[ "$(field Section)" = games ] || fail "package: section $(field Section)"
[ -n "$(field Maintainer)" ] || fail "package: no maintainer"
[ "$(field Description | wc -l)" -gt 2 ] || fail "package: no long description"
version=$(field Version)
grep -q "<release version=\"$version\"" <(dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/share/metainfo/$APP_ID.metainfo.xml") ||
  fail "package: the metainfo's release is not the package's version $version"

unpacked=$tmp/unpacked
dpkg-deb -x "$deb" "$unpacked"
# The game-over screen's label is the same version: 1.8~indev shows "indev 1.8".
label="${version#*~} ${version%%~*}"
grep -qaF "$label" "$unpacked/usr/games/kestrune" || fail "package: the game does not show \"$label\""
check_tree "$unpacked/usr/games/kestrune" "$unpacked/usr/share" "package" /usr/share/kestrune
check_manual_page "$unpacked/usr" /usr "package"
appstreamcli validate-tree --no-net "$unpacked" > "$tmp/validate" 2>&1 ||
  fail "package: appstreamcli validate-tree: $(cat "$tmp/validate")"
start_from_root "$unpacked/usr/games/kestrune" "package"

lintian "$deb" > "$tmp/lintian" 2> /dev/null || fail "package: lintian failed: $(cat "$tmp/lintian")"
cat "$tmp/lintian"
while read -r severity _ tag _; do
  case "$severity" in
    E:) fail "package: lintian error $tag" ;;
    W:) [[ " ${LINTIAN_KEPT[*]} " == *" $tag "* ]] || fail "package: lintian warning $tag" ;;
  esac
done < "$tmp/lintian"

[ "$status" -eq 0 ] && echo "install_tree: the install tree and the package pass"
exit "$status"
