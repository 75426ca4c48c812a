#!/usr/bin/env bash
# Builds the game's libraries for the browser (WebAssembly, Debian's
# emscripten) from Debian's source trees, all static, into one prefix: zlib,
# libpng, FreeType, SDL2, SDL2_image (PNG), SDL2_ttf and SDL2_mixer (OGG
# through its own stb_vorbis, WAV built in). Emscripten's own ports download
# from the internet and are not used.
# usage: libraries.sh SOURCE_TREES_DIR PREFIX
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 TREES PREFIX" >&2; exit 2; }
trees=$1 prefix=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$prefix"

tree() { echo "$trees/$1"; }  # the extracted tree of a source package

# One CMake project: configure, build, install into the prefix. Emscripten's
# toolchain file looks for packages only in its sysroot: the prefix is added.
build() {  # source folder, options...
  local src=$1 name from=$SECONDS
  name=$(basename "$src")
  shift
  emcmake cmake -S "$src" -B "$work/build-$name" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" > "$work/$name.log" 2>&1 ||
    { cat "$work/$name.log"; return 1; }
  cmake --build "$work/build-$name" --target install >> "$work/$name.log" 2>&1 ||
    { tail -n 60 "$work/$name.log"; return 1; }
  echo "  built $name ($((SECONDS - from)) s)"
}

zlib_in="-DZLIB_LIBRARY=$prefix/lib/libz.a -DZLIB_INCLUDE_DIR=$prefix/include"

# zlib, libpng and FreeType, one after the other.
codecs() {
  # zlib: its CMake wants the DLL's resource file (win32/), which Debian's
  # tree lacks; its own configure script builds the static library.
  local from=$SECONDS
  cp -a "$(tree zlib)" "$work/zlib"
  (cd "$work/zlib" && emconfigure ./configure --static --prefix="$prefix" &&
    emmake make -j4 libz.a && emmake make install) > "$work/zlib.log" 2>&1 ||
    { tail -n 60 "$work/zlib.log"; return 1; }
  echo "  built zlib ($((SECONDS - from)) s)"

  # shellcheck disable=SC2086
  build "$(tree libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF $zlib_in || return 1

  # FreeType without zlib: its gzip module carries its own copy of inflate,
  # which clashes with libz.a at the link; the game's font is a plain file.
  # The option header is edited in a copy of the tree.
  cp -a "$(tree freetype)" "$work/freetype-src"
  sed -i 's|^#define FT_CONFIG_OPTION_USE_ZLIB$|/* #undef FT_CONFIG_OPTION_USE_ZLIB */|' \
    "$work/freetype-src/include/freetype/config/ftoption.h"
  grep -q '#undef FT_CONFIG_OPTION_USE_ZLIB' "$work/freetype-src/include/freetype/config/ftoption.h" ||
    return 1
  build "$work/freetype-src" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

# SDL2 as a static library without threads (the page runs the game on the
# browser's one thread) and without the GL and Vulkan parts the game never
# uses: the software renderer draws into the canvas.
sdl2() {
  build "$(tree libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF -DSDL_VULKAN=OFF
}

wait_all() {
  local job failed=0
  for job in "$@"; do wait "$job" || failed=1; done
  return $failed
}

# SDL2's configure step (hundreds of checks, each an emcc link) runs beside
# the codecs.
codecs & codecs_job=$!
sdl2 & sdl_job=$!
wait_all "$codecs_job" "$sdl_job" || { wait; exit 1; }

# shellcheck disable=SC2086
build "$(tree libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_TIF=OFF \
  -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF $zlib_in & image_job=$!
build "$(tree libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
  -DSDL2TTF_SAMPLES=OFF & ttf_job=$!
build "$(tree libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF \
  -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_CMD=OFF & mixer_job=$!
wait_all "$image_job" "$ttf_job" "$mixer_job" || exit 1

# A static-only install of the three companion libraries defines only the
# "-static" targets (SDL2 itself aliases SDL2::SDL2): give the plain names.
for lib in image ttf mixer; do
  config="$prefix/lib/cmake/SDL2_$lib/SDL2_${lib}Config.cmake"
  [ -f "$config" ] || { echo "no $config" >&2; exit 1; }
  cat >> "$config" <<EOC

# Added by Kestrune's web build: the plain name for the static library.
if(TARGET SDL2_$lib::SDL2_$lib-static AND NOT TARGET SDL2_$lib::SDL2_$lib)
  add_library(SDL2_$lib::SDL2_$lib INTERFACE IMPORTED)
  set_target_properties(SDL2_$lib::SDL2_$lib PROPERTIES INTERFACE_LINK_LIBRARIES SDL2_$lib::SDL2_$lib-static)
endif()
EOC
done

# The licence texts of what the page's files carry.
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
