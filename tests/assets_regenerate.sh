#!/usr/bin/env bash
# The committed resources/ and packaging/icons/ are exactly what
# tools/assets/make_assets.py makes from its sources today: regenerates into
# a temporary folder and compares every file byte for byte, with no file missing and none extra.
# Run from anywhere; exits 1 naming every difference.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

if ! /usr/bin/python3 "$root/tools/assets/make_assets.py" "$tmp" > "$tmp/log" 2>&1; then
  cat "$tmp/log" >&2
  echo "assets_regenerate: the generator failed" >&2
  exit 1
fi
# A warning of the generator (such as a character missing from Unifont)
# is shown, but only differences fail the test.
grep -v '^make_assets: wrote ' "$tmp/log" >&2 || true

list() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }

# Both trees the generator writes: what the game loads, and the menu icons.
status=0
total=0
for tree in resources packaging/icons; do
  committed="$root/$tree"
  fresh="$tmp/$tree"
  if [ ! -d "$committed" ]; then
    echo "assets_regenerate: $committed does not exist" >&2
    status=1
    continue
  fi
  list "$committed" > "$tmp/committed.txt"
  list "$fresh" > "$tmp/fresh.txt"
  total=$((total + $(wc -l < "$tmp/fresh.txt")))
  while read -r f; do
    echo "assets_regenerate: missing from $tree/: $f (the generator makes it)" >&2
    status=1
  done < <(LC_ALL=C comm -13 "$tmp/committed.txt" "$tmp/fresh.txt")
  while read -r f; do
    echo "assets_regenerate: extra file in $tree/: $f (the generator does not make it)" >&2
    status=1
  done < <(LC_ALL=C comm -23 "$tmp/committed.txt" "$tmp/fresh.txt")
  while read -r f; do
    if ! cmp -s "$committed/$f" "$fresh/$f"; then
      echo "assets_regenerate: differs from its sources: $tree/$f" >&2
      status=1
    fi
  done < <(LC_ALL=C comm -12 "$tmp/committed.txt" "$tmp/fresh.txt")
done

if [ "$status" -ne 0 ]; then
  echo "assets_regenerate: out of date; run: /usr/bin/python3 tools/assets/make_assets.py" >&2
  exit 1
fi
echo "assets_regenerate: all $total files of resources/ and packaging/icons/ match their sources"
