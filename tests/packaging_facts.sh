#!/usr/bin/env bash
# The manual page, the README and the metainfo say what the program does:
# the facts are taken from the real executable (the refused rate's line and
# status, the status and line without a resources folder) and from the
# game's own sources and build settings, then looked for in the README and
# in the manual page as man shows it. Also: the copyright file's upstream
# contact is the makers' whoever packages the game.
#   bash tests/packaging_facts.sh BUILD_DIR
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:?usage: packaging_facts.sh BUILD_DIR}")
exe=$build/kestrune
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
readme=$top/README.md

failures=0 passes=0
check() {  # condition (0 or 1), what it shows, detail on failure
  if [ "$1" -eq 0 ]; then echo "ok: $2"; passes=$((passes + 1))
  else echo "FAIL: $2${3:+: $3}"; failures=$((failures + 1)); fi
}
# A README paragraph or a manual page line may break anywhere: compare with
# every run of white space as one space.
flat() { tr -s ' \n\t' '   ' < "$1"; }
MANWIDTH=10000 man -l "$build/packaging/kestrune.6" > "$work/man.txt" 2> "$work/man.err"
check $? "man shows the manual page" "$(cat "$work/man.err")"
check "$([ ! -s "$work/man.err" ]; echo $?)" "man shows it without a warning" "$(cat "$work/man.err")"
flat "$work/man.txt" > "$work/man.flat"
flat "$readme" | sed 's/`//g' > "$work/readme.flat"
both() {  # text, what it is
  grep -qF -- "$1" "$work/readme.flat"
  check $? "the README says \"$1\" ($2)"
  grep -qF -- "$1" "$work/man.flat"
  check $? "the manual page says \"$1\" ($2)"
}

# The rates: the refusal's own words give the range, its status the number.
for rate in 0 1001 word -5 0.5; do
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$exe" "$rate" > /dev/null 2> "$work/err"
  status=$?
  check "$([ "$status" -eq 2 ]; echo $?)" "the rate $rate is refused with status 2" "status $status"
done
range=$(sed -n 's/.*frames per second \(from [0-9]* to [0-9]*\)$/\1/p' "$work/err")
check "$([ -n "$range" ]; echo $?)" "the refusal names the range" "$(cat "$work/err")"
both "$range" "the rates"
both "exit status 2" "a refused rate"

# No resources folder anywhere: a copy of the executable alone in a folder.
mkdir -p "$work/alone/bin"
cp "$exe" "$work/alone/bin/kestrune"
(cd "$work/alone" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy bin/kestrune > /dev/null 2> "$work/err")
status=$?
grep -q "^kestrune: no resources folder in " "$work/err"
check $? "without a resources folder it says where it looked" "$(head -3 "$work/err")"
both "exit status $status" "no resources folder"
both "../share/kestrune" "the installed data folder"
both "the executable's own folder" "the data folder look-up"

# Without a sound device: the line the game logs (startup.cpp), and ALSA's.
sound_line=$(sed -n 's/.*SDL_Log("No sound device could be opened (%s): \(playing without sound\)".*/\1/p' \
  "$top/src/app/startup.cpp")
check "$([ -n "$sound_line" ]; echo $?)" "the game logs \"playing without sound\""
both "No sound device could be opened (...): $sound_line" "silent play"
both "cannot find card '0'" "ALSA's lines"

# The header: the version and its release date, from the build settings.
date=$(sed -n 's/^set(KESTRUNE_RELEASE_DATE \([0-9-]*\)).*/\1/p' "$top/CMakeLists.txt")
header=$(grep "^\.TH " "$build/packaging/kestrune.6")
check "$([[ "$header" == *"\"$date\""* ]]; echo $?)" "the manual page's header carries the release date $date" \
  "$header"
tail -n 1 "$work/man.txt" | grep -qF "$date"
check $? "man shows the release date at the foot of the page"

# The README explains the version's three spellings, each as the build makes it.
package_version=$(cat "$build/package-version.txt")
file_version=$(cat "$build/file-version.txt")
for spelling in "$package_version" "$file_version" "${package_version#*~} ${package_version%%~*}"; do
  grep -qF "$spelling" "$work/readme.flat"
  check $? "the README spells the version \"$spelling\""
done
grep -qF "three spellings" "$work/readme.flat"
check $? "the README says why the version has three spellings"

# The metainfo counts the items the inventory holds, the soup among them.
count=$(sed -n 's/^const Item ITEMS\[\([0-9]*\)\].*/\1/p' "$top/src/battle/items.cpp")
words=(zero one two three four five six seven eight nine ten)
metainfo=$build/packaging/org.kestrune.kestrune.metainfo.xml
flat "$metainfo" > "$work/metainfo.flat"
grep -qF "a grid of ${words[count]} things to eat" "$work/metainfo.flat"
check $? "the metainfo counts ${words[count]} items, as the inventory holds"
grep -qiF "soup" "$work/metainfo.flat"
check $? "the metainfo names the soup among them"

# A packager's maintainer line is the package's, not upstream's contact.
cmake -S "$top" -B "$work/packager" -DKESTRUNE_MAINTAINER="A Packager <packager@example.org>" \
  -DKESTRUNE_WEBSITE=https://game.example.org -DKESTRUNE_SOURCE_URL=https://code.example.org/kestrune \
  > /dev/null 2>&1
check $? "configured with another maintainer and other addresses"
# The bug tracker follows the website unless set; the sources' address as set.
packager_metainfo=$work/packager/packaging/org.kestrune.kestrune.metainfo.xml
grep -qF '<url type="bugtracker">https://game.example.org/issues</url>' "$packager_metainfo" &&
  grep -qF '<url type="vcs-browser">https://code.example.org/kestrune</url>' "$packager_metainfo"
check $? "the metainfo's bug tracker and sources follow the configured addresses" \
  "$(grep -F '<url' "$packager_metainfo")"
grep -qx 'Upstream-Contact: The Kestrune developers <kestrune@kestrune.example>' \
  "$work/packager/packaging/copyright"
check $? "the copyright file's upstream contact stays the makers'" \
  "$(grep Upstream-Contact "$work/packager/packaging/copyright")"
zcat "$work/packager/packaging/changelog.gz" | grep -q '^ -- A Packager <packager@example.org>  '
check $? "the changelog is signed by the packager"

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
