#!/usr/bin/env bash
# Zips one Windows build: kestrune.exe, the DLLs it imports (followed from
# DLL to DLL, taken from the library prefix or the compiler's runtime; the
# system's own DLLs are not shipped), resources/, the licence texts, the
# player's README.txt and NEWS.txt, in one top folder named after the zip.
# usage: package.sh KESTRUNE_EXE LIBRARY_PREFIX ZIP
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
exe=$1 prefix=$2 zip=$3
name=$(basename "$zip" .zip)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folder=$work/$name
mkdir -p "$folder/licenses"
cp "$exe" "$folder/kestrune.exe"

# Where a DLL named in an import table comes from, or nothing for the system's.
find_dll() {
  local found
  [ -f "$prefix/bin/$1" ] && { echo "$prefix/bin/$1"; return; }
  found=$(x86_64-w64-mingw32-gcc-posix -print-file-name="$1")
  [ "$found" != "$1" ] && [ -f "$found" ] && realpath "$found"
  return 0
}
imports() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'; }

pending=("$folder/kestrune.exe")
declare -A shipped=()
while [ ${#pending[@]} -gt 0 ]; do
  file=${pending[0]}
  pending=("${pending[@]:1}")
  for dll in $(imports "$file"); do
    [ -n "${shipped[$dll]:-}" ] && continue
    source=$(find_dll "$dll")
    [ -n "$source" ] || continue
    shipped[$dll]=$source
    cp "$source" "$folder/$dll"
    pending+=("$folder/$dll")
  done
done
x86_64-w64-mingw32-strip "$folder"/*.exe
for dll in "${!shipped[@]}"; do x86_64-w64-mingw32-strip "$folder/$dll"; done

cp -r "$top/resources" "$folder/resources"
cp "$top/LICENSE" "$folder/LICENSE.txt"
# The player's page, with Windows' line ends; the version is the zip's.
version=${name#kestrune-}
version=${version%%-win64*}
sed -e "s/@VERSION@/$version/" -e "s/@FOLDER@/$name/" -e 's/$/\r/' \
  "$top/packaging/windows/README.txt" > "$folder/README.txt"
sed -e 's/$/\r/' "$top/NEWS" > "$folder/NEWS.txt"
cp -r "$prefix/licenses/." "$folder/licenses/"
cp "$top/resources/Sprites/UI/Fonts/OFL.txt" "$folder/licenses/font-OFL.txt"
# The compiler's runtime (libstdc++, libgcc, winpthreads and the start-up
# code), linked in or shipped as DLLs, with Debian's copyright files.
for package in gcc-mingw-w64-base mingw-w64-x86-64-dev; do
  mkdir -p "$folder/licenses/$package"
  cp "/usr/share/doc/$package/copyright" "$folder/licenses/$package/debian-copyright.txt"
done

bash "$top/tools/zip-folder.sh" "$work" "$name" "$zip"
dlls="${!shipped[*]}"
echo "$(basename "$zip"): $(du -k "$zip" | cut -f1) KB; DLLs shipped: ${dlls:-none}"
