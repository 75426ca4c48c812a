#!/usr/bin/env bash
# No source file of the game calls back into one that calls it, directly or
# round a circle of files. From the object files' symbols (nm): an edge runs
# from the file that uses a routine to the file that defines it, and tsort
# names every loop. Variables do not count: the state is shared through
# src/game.h.
# Usage: call_circles.sh OBJECT...   (the game library's object files)
set -euo pipefail
(($# > 0)) || { echo "usage: $0 OBJECT..." >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for object in "$@"; do
  name=${object##*/src/}
  nm -P "$object" | awk -v file="${name%.o}" '$2 == "T" || $2 == "U" { print file, $2, $1 }'
done > "$work/symbols"
# Each routine defined (T), then each use (U) of one defined in another file.
awk 'FNR == NR { if ($2 == "T") definedIn[$3] = $1; next }
     $2 == "U" && ($3 in definedIn) && definedIn[$3] != $1 { print $1, definedIn[$3] }' \
  "$work/symbols" "$work/symbols" | sort -u > "$work/edges"
if ! tsort "$work/edges" > /dev/null 2> "$work/loops"; then
  echo "files that call each other, round a circle:"
  sed -e 's/^tsort: //' -e "s|$work/edges: ||" "$work/loops"
  exit 1
fi
echo "no call circle among $# files ($(wc -l < "$work/edges") caller-callee pairs)"
