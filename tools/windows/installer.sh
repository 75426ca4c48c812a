#!/usr/bin/env bash
# Makes the Windows installer from the zip with DLLs: the same files, in the
# same folders (packaging/windows/installer.nsi, compiled by makensis of
# Debian's nsis). The lists of files to install and to remove are made
# here, in a fixed order, and every file carries the release's time
# (SOURCE_DATE_EPOCH), so that two builds give the same bytes.
# usage: installer.sh ZIP SETUP_EXE [EXTRA_FILE...]
# (an extra file is installed beside the exe too: the upgrade test makes an
# older installer with a file the new one no longer has)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
zip=$(realpath "$1")
setup=$(realpath -m "$2")
shift 2
: "${SOURCE_DATE_EPOCH:?the release time, set by tools/windows/build.sh}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=$(basename "$zip" .zip)
version=${name#kestrune-}
version=${version%%-win64*}  # 1.8-indev
label="${version#*-} ${version%%-*}"  # indev 1.8
numeric=$(IFS=.; read -ra parts <<< "${version%%-*}"; parts+=(0 0 0 0); echo "${parts[*]:0:4}")
numeric=${numeric// /.}

# the zip's one top folder
unzip -q "$zip" -d "$work/unzipped"
source=$(find "$work/unzipped" -mindepth 1 -maxdepth 1 -type d)
for extra in "$@"; do cp "$extra" "$source/"; done
find "$source" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

# Windows paths of the files and folders below the source folder, sorted
# the same way under any locale.
windows_paths() { (cd "$source" && find . -mindepth 1 -type "$1" -printf '%P\n' | LC_ALL=C sort | tr / "\\\\"); }
# Each file into its folder: File takes the source path, writes the name.
{
  current=/  # no folder yet: the first file sets one
  while read -r file; do
    folder=
    [[ "$file" == *\\* ]] && folder=${file%\\*}
    if [ "$folder" != "$current" ]; then
      echo "SetOutPath \"\$INSTDIR${folder:+\\$folder}\""
      current=$folder
    fi
    echo "File \"$source/${file//\\//}\""
  done < <(windows_paths f)
} > "$work/files.nsh"
{
  while read -r file; do echo "Delete \"\$INSTDIR\\$file\""; done < <(windows_paths f)
  # the deepest folders first
  while read -r folder; do echo "RMDir \"\$INSTDIR\\$folder\""; done < <(windows_paths d | LC_ALL=C sort -r)
} > "$work/unfiles.nsh"

size_kb=$(du -sk --apparent-size "$source" | cut -f1)
LC_ALL=C.UTF-8 makensis -V2 -INPUTCHARSET UTF8 \
  -DVERSION="$version" -DLABEL="$label" -DNUMERIC="$numeric" -DSOURCE="$source" -DSIZE_KB="$size_kb" \
  -DICON="$top/packaging/icons/kestrune.ico" -DLICENSE="$source/LICENSE.txt" -DOUTFILE="$setup" \
  -DFILES="$work/files.nsh" -DUNFILES="$work/unfiles.nsh" "$top/packaging/windows/installer.nsi"
touch -d "@$SOURCE_DATE_EPOCH" "$setup"
echo "$(basename "$setup"): $(du -k "$setup" | cut -f1) KB"
