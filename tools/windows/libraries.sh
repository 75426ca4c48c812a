#!/usr/bin/env bash
# Builds the game's libraries for 64-bit Windows from Debian's source trees and
# installs them in two prefixes: SHARED (SDL2, SDL2_image, SDL2_ttf and
# SDL2_mixer as DLLs) and STATIC (the same as static libraries); zlib, libpng
# and FreeType are static in both. (GoogleTest, for the unit tests, is built
# by build.sh --tests alone.)
# What is the same in both forms is built once: the codecs, and SDL2, whose
# one build tree makes the DLL and the static library.
# usage: libraries.sh SOURCE_TREES_DIR SHARED_PREFIX STATIC_PREFIX TOOLCHAIN_FILE
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: $0 TREES SHARED_PREFIX STATIC_PREFIX TOOLCHAIN" >&2; exit 2; }
trees=$1 shared_prefix=$2 static_prefix=$3 toolchain=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One CMake project: configure, build, install into the prefix.
build() {  # form (the build folder's and the log's suffix), prefix, source folder, options...
  local form=$1 prefix=$2 src=$3 name from=$SECONDS
  name=$(basename "$src")-$form
  shift 3
  cmake -S "$src" -B "$work/build-$name" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKESTRUNE_WIN_PREFIX="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "$@" > "$work/$name.log" 2>&1 ||
    { cat "$work/$name.log"; return 1; }
  cmake --build "$work/build-$name" --target install >> "$work/$name.log" 2>&1 ||
    { tail -n 60 "$work/$name.log"; return 1; }
  echo "  built $name ($((SECONDS - from)) s)"
}

# Copies what a build installed in the shared prefix (its install manifest)
# to the static prefix, and there makes the text files that name the prefix
# (pkg-config files, libpng's CMake file) name the static one; symbolic
# links are copied as they are. Files in the second list are moved instead
# (they belong to the static form only), files in the third stay in the
# shared prefix only.
copy_to_static() {  # manifest ["files to move"] ["files to leave"] (relative to the prefix)
  local manifest=$1 moving=" ${2:-} " leaving=" ${3:-} " file relative
  while read -r file || [ -n "$file" ]; do
    relative=${file#"$shared_prefix"/}
    [ "$relative" != "$file" ] || { echo "$file is outside $shared_prefix" >&2; return 1; }
    [[ "$leaving" == *" $relative "* ]] && continue
    mkdir -p "$(dirname "$static_prefix/$relative")" || return 1
    if [[ "$moving" == *" $relative "* ]]; then
      mv "$file" "$static_prefix/$relative" || return 1
    else
      cp -a "$file" "$static_prefix/$relative" || return 1
      if [ ! -L "$file" ] && grep -qIF "$shared_prefix" "$file"; then
        sed -i "s|$shared_prefix|$static_prefix|g" "$static_prefix/$relative" || return 1
      fi
    fi
  done < "$manifest"
}

tree() { echo "$trees/$1"; }  # the extracted tree of a source package

zlib_in() {  # prefix
  echo "-DZLIB_LIBRARY=$1/lib/libz.a -DZLIB_INCLUDE_DIR=$1/include"
}

# zlib, libpng and FreeType, one after the other, built in the shared prefix
# and copied to the static one (all three are static libraries in both).
codecs() {
  local prefix=$shared_prefix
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
  echo "  built zlib ($((SECONDS - from)) s)"

  # shellcheck disable=SC2046
  build codecs "$prefix" "$(tree libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF $(zlib_in "$prefix") || return 1

  # FreeType without zlib: its gzip module carries its own copy of inflate,
  # which clashes with libz.a in the one static exe; the game's font is a
  # plain .ttf. The option header is edited in a copy of the tree.
  cp -a "$(tree freetype)" "$work/freetype-src"
  sed -i 's|^#define FT_CONFIG_OPTION_USE_ZLIB$|/* #undef FT_CONFIG_OPTION_USE_ZLIB */|' \
    "$work/freetype-src/include/freetype/config/ftoption.h"
  grep -q '#undef FT_CONFIG_OPTION_USE_ZLIB' "$work/freetype-src/include/freetype/config/ftoption.h" ||
    return 1
  build codecs "$prefix" "$work/freetype-src" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON ||
    return 1
  printf '%s\n' "$prefix/lib/libz.a" "$prefix/include/zlib.h" "$prefix/include/zconf.h" \
    > "$work/zlib-manifest.txt"
  copy_to_static "$work/zlib-manifest.txt" &&
    copy_to_static "$work/build-libpng1.6-codecs/install_manifest.txt" &&
    copy_to_static "$work/build-freetype-src-codecs/install_manifest.txt"
}

# SDL2, both forms from one build tree (one configure step, which alone
# takes over a minute on one core), installed in the shared prefix; the
# static prefix gets a copy without the DLL, and the shared one loses the
# static library, so that each is what a build of that form alone installs
# (but for sdl2.pc and sdl2-config, which list the static library's
# dependencies as a combined build does: under Libs.private, --static-libs).
# Left out are the parts of SDL2 the game never uses: the Direct3D, OpenGL,
# OpenGL ES and Vulkan renderers and contexts (the game draws with the
# software renderer into the window's own framebuffer); every subsystem
# SDL_Init(SDL_INIT_EVERYTHING) starts stays in (joysticks through Windows'
# own APIs and HIDAPI's game controller drivers, haptics, sensors), and so
# do the WASAPI, DirectSound and WinMM audio drivers and the dummy, disk and
# offscreen drivers. HIDAPI also brings the virtual joystick the controller
# tests play with: SDL builds it only along with HIDAPI.
sdl2() {
  build both "$shared_prefix" "$(tree libsdl2)" -DSDL_SHARED=ON -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_RENDER_D3D=OFF -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF -DSDL_VULKAN=OFF || return 1
  copy_to_static "$work/build-libsdl2-both/install_manifest.txt" \
    "lib/libSDL2.a lib/cmake/SDL2/SDL2staticTargets.cmake lib/cmake/SDL2/SDL2staticTargets-release.cmake" \
    "bin/SDL2.dll lib/libSDL2.dll.a lib/cmake/SDL2/SDL2Targets.cmake lib/cmake/SDL2/SDL2Targets-release.cmake" ||
    return 1
  [ -f "$static_prefix/lib/libSDL2.a" ] && [ -f "$shared_prefix/bin/SDL2.dll" ] &&
    [ ! -e "$static_prefix/bin/SDL2.dll" ] && [ ! -e "$shared_prefix/lib/libSDL2.a" ]
}

# Waits for background builds; fails if any failed.
wait_all() {
  local job failed=0
  for job in "$@"; do wait "$job" || failed=1; done
  return $failed
}

# Each CMake configure step runs on one core (SDL2's takes over a minute),
# so what does not depend on each other is built at the same time: the
# codecs and SDL2, then the three libraries on top of them, both forms.
codecs & codecs_job=$!
sdl2 & sdl_job=$!
wait_all "$codecs_job" "$sdl_job" || { wait; exit 1; }

# Debian's +dfsg trees have no external/ folders: nothing vendored.
satellites() {  # form, prefix, ON for DLLs
  local form=$1 prefix=$2 shared=$3 image_job ttf_job mixer_job
  # shellcheck disable=SC2046
  build "$form" "$prefix" "$(tree libsdl2-image)" -DBUILD_SHARED_LIBS="$shared" \
    -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_JPG=OFF $(zlib_in "$prefix") & image_job=$!
  build "$form" "$prefix" "$(tree libsdl2-ttf)" -DBUILD_SHARED_LIBS="$shared" \
    -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF & ttf_job=$!
  build "$form" "$prefix" "$(tree libsdl2-mixer)" -DBUILD_SHARED_LIBS="$shared" \
    -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC_LIBFLAC=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MIDI_FLUIDSYNTH=OFF -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_CMD=OFF & mixer_job=$!
  wait_all "$image_job" "$ttf_job" "$mixer_job"
}
satellites shared "$shared_prefix" ON & shared_job=$!
satellites static "$static_prefix" OFF & static_job=$!
wait_all "$shared_job" "$static_job" || exit 1

# A static-only install of the three satellite libraries defines only the
# "-static" targets (SDL2 itself aliases SDL2::SDL2): give the plain names.
for lib in image ttf mixer; do
  config="$static_prefix/lib/cmake/SDL2_$lib/SDL2_${lib}Config.cmake"
  [ -f "$config" ] || { echo "no $config" >&2; exit 1; }
  cat >> "$config" <<EOF

# Added by Kestrune's Windows build: the plain name for the static library.
if(TARGET SDL2_$lib::SDL2_$lib-static AND NOT TARGET SDL2_$lib::SDL2_$lib)
  add_library(SDL2_$lib::SDL2_$lib INTERFACE IMPORTED)
  set_target_properties(SDL2_$lib::SDL2_$lib PROPERTIES INTERFACE_LINK_LIBRARIES SDL2_$lib::SDL2_$lib-static)
endif()
EOF
done

# The licence texts of what ships in the game's folder: each library's own
# licence file and Debian's copyright file (which also covers the code other
# projects contributed, such as stb_image and stb_vorbis).
declare -A licence_files=(
  [zlib]=LICENSE [libpng1.6]=LICENSE [freetype]="LICENSE.TXT docs/FTL.TXT"
  [libsdl2]=LICENSE.txt [libsdl2-image]=LICENSE.txt [libsdl2-ttf]=LICENSE.txt
  [libsdl2-mixer]=LICENSE.txt
)
for prefix in "$shared_prefix" "$static_prefix"; do
  for package in "${!licence_files[@]}"; do
    mkdir -p "$prefix/licenses/$package"
    cp "$(tree "$package")/debian/copyright" "$prefix/licenses/$package/debian-copyright.txt"
    for file in ${licence_files[$package]}; do
      cp "$(tree "$package")/$file" "$prefix/licenses/$package/"
    done
  done
done
