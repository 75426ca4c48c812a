#!/usr/bin/env bash
# The committed resources/ are exactly what tools/assets/make_assets.py makes
# from its sources today: regenerates into a temporary folder and compares
# every file byte for byte, with no file missing and none extra.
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

committed="$root/resources"
fresh="$tmp/resources"
if [ ! -d "$committed" ]; then
  echo "assets_regenerate: $committed does not exist" >&2
  exit 1
fi

list() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }
list "$committed" > "$tmp/committed.txt"
list "$fresh" > "$tmp/fresh.txt"

status=0
while read -r f; do
  echo "assets_regenerate: missing from resources/: $f (the generator makes it)" >&2
  status=1
done < <(LC_ALL=C comm -13 "$tmp/committed.txt" "$tmp/fresh.txt")
while read -r f; do
  echo "assets_regenerate: extra file in resources/: $f (the generator does not make it)" >&2
  status=1
done < <(LC_ALL=C comm -23 "$tmp/committed.txt" "$tmp/fresh.txt")
while read -r f; do
  if ! cmp -s "$committed/$f" "$fresh/$f"; then
    echo "assets_regenerate: differs from its sources: resources/$f" >&2
    status=1
  fi
done < <(LC_ALL=C comm -12 "$tmp/committed.txt" "$tmp/fresh.txt")

if [ "$status" -ne 0 ]; then
  echo "assets_regenerate: resources/ is out of date; run: /usr/bin/python3 tools/assets/make_assets.py" >&2
  exit 1
fi
echo "assets_regenerate: all $(wc -l < "$tmp/fresh.txt") files of resources/ match their sources"
