#!/usr/bin/env bash
# Zips one folder so that the same files give the same bytes from any
# build: the entries in one order under any locale, every file and folder
# with the release's time (SOURCE_DATE_EPOCH; zip stores local time, so it
# is written in UTC), the same modes under any umask (folders 755, files
# 644), and none of zip's extra fields (owner, exact times).
# usage: zip-folder.sh PARENT NAME ZIP   (zips PARENT/NAME as NAME/...;
#        NAME . zips what PARENT holds, at the zip's root)
set -euo pipefail
parent=$1 name=$2 zip=$(realpath -m "$3")
: "${SOURCE_DATE_EPOCH:?the release time: source-date-epoch.txt of a build folder}"
cd "$parent"
# What goes into the zip: the folder and all it holds, or with . all
# PARENT holds (find's options follow).
members() {
  if [ "$name" = . ]; then find . -mindepth 1 "$@"; else find "$name" "$@"; fi
}
members -type d -exec chmod 755 {} +
members -type f -exec chmod 644 {} +
members -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
rm -f "$zip"
# their paths as the zip names them (without a leading ./)
if [ "$name" = . ]; then members -printf '%P\n'; else members; fi | LC_ALL=C sort |
  TZ=UTC zip -q -X -9 "$zip" -@
