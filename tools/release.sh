#!/usr/bin/env bash
# The release folder, build-release/kestrune-VERSION/ (VERSION as in file
# names, 1.8-indev):
#   kestrune-VERSION.tar.gz              the sources: every tracked file, the
#                                        generated art, music, sounds and font
#                                        among them (resources/)
#   kestrune_VERSION~STAGE_amd64.deb     tools/package-deb.sh
#   kestrune-VERSION-win64.zip, -win64-static.zip, -win64-setup.exe
#                                        tools/windows/build.sh
#   kestrune-VERSION-web.zip             tools/web/build.sh
#   SHA256SUMS                           the SHA-256 sum of each (sha256sum -c)
# Every file is the same, byte for byte, from any folder, time, locale, time
# zone and umask (tools/reproducible.sh checks it): the tarball's members in
# one order, at the release's time, owned by root, with fixed modes, and
# gzip without a name or time.
#   bash tools/release.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
git ls-files --error-unmatch CMakeLists.txt > /dev/null 2>&1 ||
  { echo "release.sh: not a git checkout: the tarball holds the tracked files" >&2; exit 1; }
logs=$top/build-release/logs
mkdir -p "$logs"
step() {  # name, command...
  local name=$1
  shift
  echo "== $name"
  "$@" > "$logs/$name.log" 2>&1 || { tail -n 30 "$logs/$name.log" >&2; exit 1; }
}
step deb bash tools/package-deb.sh
step windows bash tools/windows/build.sh
step web bash tools/web/build.sh

version=$(cat build-deb/build/file-version.txt)
SOURCE_DATE_EPOCH=$(cat build-deb/build/source-date-epoch.txt)
out=$top/build-release/kestrune-$version
rm -rf "$out"
mkdir -p "$out"
echo "== kestrune-$version.tar.gz"
git ls-files -z | LC_ALL=C sort -z |
  tar --no-recursion --null --transform "s,^,kestrune-$version/," --format=gnu \
    --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner --mode=a+rX,u+w,go-w -cf - -T - |
  gzip -9n > "$out/kestrune-$version.tar.gz"
cp build-deb/kestrune_*.deb build-windows/kestrune-"$version"-win64*.zip \
   build-windows/kestrune-"$version"-win64-setup.exe build-web/kestrune-"$version"-web.zip "$out/"
sums=$(cd "$out" && find . -maxdepth 1 -type f -printf '%P\n' | LC_ALL=C sort | xargs sha256sum)
echo "$sums" > "$out/SHA256SUMS"
echo "== $out"
(cd "$out" && ls -l && sha256sum -c --quiet SHA256SUMS)
