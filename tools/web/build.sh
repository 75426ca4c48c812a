#!/usr/bin/env bash
# The web build, with Debian's emscripten: installs what is missing, gets
# the libraries' Debian source packages, builds them once per version
# (cached outside the clone), builds the game against them and leaves in
# build-web/ the page's static files (index.html, kestrune.js, kestrune.wasm,
# kestrune.data, the manifest, its icons, the offline worker, licenses/) and
# build-web/kestrune-VERSION-web.zip of them, index.html at its root. Any
# static web server serves the folder, at its root or under any path.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
here=$top/tools/web
out=$top/build-web
jobs=${JOBS:-$(nproc)}; export CMAKE_BUILD_PARALLEL_LEVEL=$jobs  # the game's and the libraries' builds
started=$SECONDS
stage() { echo "== $1 ($((SECONDS - started)) s)"; }
# emscripten's optimising link runs its JavaScript tools with node, which
# must find Debian's acorn and friends even where node is not Debian's.
export NODE_PATH=/usr/share/nodejs

stage "Packages"
bash "$top/tools/install-deps.sh" web

cache=${XDG_CACHE_HOME:-$HOME/.cache}/kestrune-web
packages=(zlib libpng1.6 freetype libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer)

stage "Source packages"
# shellcheck source=tools/debian-sources.sh
source "$top/tools/debian-sources.sh"
# The Windows build's copies of the same versions are taken where there are
# any (only read), else apt-get downloads them.
SEED_CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/kestrune-windows debian_sources "$cache" "${packages[@]}"

# The libraries are keyed by the source versions, the compiler and the script
# that builds them: a change to any of these builds them anew.
key=$({ printf '%s\n' "${versions[@]}"; emcc --version | head -n 1; sha256sum < "$here/libraries.sh"; } |
  sha256sum | cut -c1-16)
libs=$cache/libs/$key
echo "libraries: $libs"
printf '%s\n' "${versions[@]}"

build_libraries() {
  local trees
  [ -f "$libs/.complete" ] && return 0
  trees=$(mktemp -d)
  for entry in "${versions[@]}"; do
    package=${entry%%=*}
    dpkg-source -x "$cache/sources/${package}_${entry#*=}"/*.dsc "$trees/$package" > /dev/null 2>&1 ||
      { echo "cannot unpack $package" >&2; return 1; }
  done
  rm -rf "$libs"
  # (called in a condition, where set -e does not act: each failure returns)
  bash "$here/libraries.sh" "$trees" "$libs" || return 1
  rm -rf "$trees"
  touch "$libs/.complete"
}

stage "Libraries"
build_libraries || exit 1

stage "Game"
# A tree configured against other libraries (built anew under another key)
# is configured afresh: CMake would keep finding the old ones.
fresh=()
grep -Fqx "SDL2_DIR:PATH=$libs/lib/cmake/SDL2" "$out/cmake/CMakeCache.txt" 2> /dev/null || fresh=(--fresh)
emcmake cmake "${fresh[@]}" -S "$top" -B "$out/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_FIND_ROOT_PATH="$libs" -DCMAKE_PREFIX_PATH="$libs" > /dev/null
cmake --build "$out/cmake" -j "$jobs"

stage "Page and zip"
version=$(cat "$out/cmake/file-version.txt")  # 1.8-indev: no tilde in file names
site=$out/kestrune-$version-web
rm -rf "$out"/kestrune-*-web "$out"/*.zip  # an older version's too
mkdir -p "$site"
cp "$here/index.html" "$here/manifest.webmanifest" "$top"/packaging/icons/web/*.png \
  "$out/cmake/kestrune.js" "$out/cmake/kestrune.wasm" "$out/cmake/kestrune.data" "$site/"
# emscripten's packager names the data package with a random UUID (for a
# cache the page does not use): one made from the data's own sum gives the
# same kestrune.js from every build.
uuid=$(sha256sum < "$site/kestrune.data" | sed -E 's/^(.{8})(.{4})(.{4})(.{4})(.{12}).*/\1-\2-\3-\4-\5/')
sed -i -E "s/\"package_uuid\":\"[0-9a-f-]{36}\"/\"package_uuid\":\"$uuid\"/" "$site/kestrune.js"
grep -qF "\"package_uuid\":\"$uuid\"" "$site/kestrune.js" || { echo "no data package UUID in kestrune.js" >&2; exit 1; }
cp -r "$libs/licenses" "$site/licenses"
cp "$top/LICENSE" "$site/licenses/kestrune-LICENSE.txt"
bash "$here/offline.sh" "$site"
# index.html at the zip's root, as game-hosting sites expect; the same bytes
# from every build (tools/zip-folder.sh).
SOURCE_DATE_EPOCH=$(cat "$out/cmake/source-date-epoch.txt") \
  bash "$top/tools/zip-folder.sh" "$site" . "$out/kestrune-$version-web.zip"
# The folder to serve: the page's files at the top of build-web/.
for file in "$site"/*; do
  rm -rf "${out:?}/${file##*/}"
  cp -r "$file" "$out/"
done
ls -l "$out"/index.html "$out"/kestrune.* "$out"/service-worker.js "$out"/*.zip
stage "Done"
