#!/usr/bin/env bash
# Writes SITE/service-worker.js, the page's offline copy, for the build in
# SITE: tools/web/service-worker.js with the SHA-256 of every file of the
# build (all but the worker itself and zips) and, as the build's name, a hash
# of that list. The same files give the same worker, byte for byte.
# usage: tools/web/offline.sh SITE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
site=${1:?usage: $0 SITE}
worker=service-worker.js

sums=$(cd "$site" && find . -type f ! -name "$worker" ! -name '*.zip' | sed 's|^\./||' | LC_ALL=C sort |
  while read -r file; do sha256sum "$file"; done)
build=$(printf '%s\n' "$sums" | sha256sum | cut -c1-16)
files=$(printf '%s\n' "$sums" | awk '{ printf "%s\n  [\"%s\", \"%s\"]", (NR > 1 ? "," : ""), $2, $1 }')
awk -v build="$build" -v files="$files" '
  { sub(/@BUILD@/, build); sub(/\/\* @FILES@ \*\//, files "\n"); print }
' "$here/$worker" > "$site/$worker"
echo "offline copy: build $build, $(printf '%s\n' "$sums" | wc -l) files"
