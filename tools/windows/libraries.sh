#!/usr/bin/env bash
# Builds the game's libraries for 64-bit Windows from Debian's source trees and
# installs them in one prefix: zlib, libpng and FreeType always static; SDL2,
# SDL2_image, SDL2_ttf and SDL2_mixer as DLLs ("shared") or static ("static",
# with GoogleTest for the unit tests).
# usage: libraries.sh shared|static SOURCE_TREES_DIR PREFIX TOOLCHAIN_FILE
set -euo pipefail
form=$1 trees=$2 prefix=$3 toolchain=$4
case "$form" in
  shared) shared=ON static=OFF ;;
  static) shared=OFF static=ON ;;
  *) echo "usage: $0 shared|static TREES PREFIX TOOLCHAIN" >&2; exit 2 ;;
esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One CMake project: configure, build, install into the prefix.
build() {  # source folder, options...
  local src=$1 name from=$SECONDS
  name=$(basename "$src")
  shift
  cmake -S "$src" -B "$work/build-$name" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKESTRUNE_WIN_PREFIX="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "$@" > "$work/$name.log" 2>&1 ||
    { cat "$work/$name.log"; return 1; }
  cmake --build "$work/build-$name" --target install >> "$work/$name.log" 2>&1 ||
    { tail -n 60 "$work/$name.log"; return 1; }
  echo "  built $name ($form, $((SECONDS - from)) s)"
}

tree() { echo "$trees/$1"; }  # the extracted tree of a source package

zlib_here=(-DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include")

# zlib, libpng and FreeType, one after the other.
codecs() {
  # zlib: Debian's tree has no win32/ folder (the DLL's resource file), so
  # only the static library is built and installed by hand.
  local zlib from=$SECONDS
  zlib=$(tree zlib)
  cmake -S "$zlib" -B "$work/zlib" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKESTRUNE_WIN_PREFIX="$prefix" > "$work/zlib.log" 2>&1 ||
    { cat "$work/zlib.log"; return 1; }
  cmake --build "$work/zlib" --target zlibstatic >> "$work/zlib.log" 2>&1 ||
    { tail -n 60 "$work/zlib.log"; return 1; }
  mkdir -p "$prefix/lib" "$prefix/include"
  cp "$work/zlib/libzlibstatic.a" "$prefix/lib/libz.a"
  cp "$zlib/zlib.h" "$work/zlib/zconf.h" "$prefix/include/"
  echo "  built zlib ($form, $((SECONDS - from)) s)"

  build "$(tree libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF "${zlib_here[@]}" || return 1

  # FreeType without zlib: its gzip module carries its own copy of inflate,
  # which clashes with libz.a in the one static exe; the game's font is a
  # plain .ttf. The option header is edited in a copy of the tree.
  cp -a "$(tree freetype)" "$work/freetype-src"
  sed -i 's|^#define FT_CONFIG_OPTION_USE_ZLIB$|/* #undef FT_CONFIG_OPTION_USE_ZLIB */|' \
    "$work/freetype-src/include/freetype/config/ftoption.h"
  grep -q '#undef FT_CONFIG_OPTION_USE_ZLIB' "$work/freetype-src/include/freetype/config/ftoption.h" ||
    return 1
  build "$work/freetype-src" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

# Waits for background builds; fails if any failed.
wait_all() {
  local job failed=0
  for job in "$@"; do wait "$job" || failed=1; done
  return $failed
}

# Each CMake configure step runs on one core (SDL2's takes over a minute),
# so what does not depend on each other is built at the same time: the
# codecs, SDL2 and GoogleTest, then the three libraries on top of them.
codecs & codecs_job=$!
build "$(tree libsdl2)" -DSDL_SHARED=$shared -DSDL_STATIC=$static -DSDL_TEST=OFF & sdl_job=$!
jobs_started=("$codecs_job" "$sdl_job")
if [ "$form" = static ]; then
  build "$(tree googletest)" -DBUILD_GMOCK=OFF -DBUILD_SHARED_LIBS=OFF & jobs_started+=($!)
fi
wait_all "$codecs_job" "$sdl_job" || { wait; exit 1; }

# Debian's +dfsg trees have no external/ folders: nothing vendored.
build "$(tree libsdl2-image)" -DBUILD_SHARED_LIBS=$shared -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=OFF \
  -DSDL2IMAGE_JPG=OFF "${zlib_here[@]}" & image_job=$!
build "$(tree libsdl2-ttf)" -DBUILD_SHARED_LIBS=$shared -DSDL2TTF_VENDORED=OFF \
  -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF & ttf_job=$!
build "$(tree libsdl2-mixer)" -DBUILD_SHARED_LIBS=$shared -DSDL2MIXER_VENDORED=OFF \
  -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VORBIS=STB \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC_LIBFLAC=OFF -DSDL2MIXER_MOD=OFF \
  -DSDL2MIXER_MIDI_FLUIDSYNTH=OFF -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_CMD=OFF & mixer_job=$!
wait_all "$image_job" "$ttf_job" "$mixer_job" "${jobs_started[@]:2}" || exit 1

if [ "$form" = static ]; then
  # A static-only install of the three satellite libraries defines only the
  # "-static" targets (SDL2 itself aliases SDL2::SDL2): give the plain names.
  for lib in image ttf mixer; do
    config="$prefix/lib/cmake/SDL2_$lib/SDL2_${lib}Config.cmake"
    [ -f "$config" ] || { echo "no $config" >&2; exit 1; }
    cat >> "$config" <<EOF

# Added by Kestrune's Windows build: the plain name for the static library.
if(TARGET SDL2_$lib::SDL2_$lib-static AND NOT TARGET SDL2_$lib::SDL2_$lib)
  add_library(SDL2_$lib::SDL2_$lib INTERFACE IMPORTED)
  set_target_properties(SDL2_$lib::SDL2_$lib PROPERTIES INTERFACE_LINK_LIBRARIES SDL2_$lib::SDL2_$lib-static)
endif()
EOF
  done
fi

# The licence texts of what ships in the game's folder: each library's own
# licence file and Debian's copyright file (which also covers the code other
# projects contributed, such as stb_image and stb_vorbis).
declare -A licence_files=(
  [zlib]=LICENSE [libpng1.6]=LICENSE [freetype]="LICENSE.TXT docs/FTL.TXT"
  [libsdl2]=LICENSE.txt [libsdl2-image]=LICENSE.txt [libsdl2-ttf]=LICENSE.txt
  [libsdl2-mixer]=LICENSE.txt
)
for package in "${!licence_files[@]}"; do
  mkdir -p "$prefix/licenses/$package"
  cp "$(tree "$package")/debian/copyright" "$prefix/licenses/$package/debian-copyright.txt"
  for file in ${licence_files[$package]}; do
    cp "$(tree "$package")/$file" "$prefix/licenses/$package/"
  done
done
