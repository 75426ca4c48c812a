#!/usr/bin/env bash
# The release folder (tools/release.sh) built twice, from two copies of the
# sources, and every file in it compared byte for byte: the source tarball,
# the .deb (tools/package-deb.sh), both Windows zips and the installer
# (tools/windows/build.sh), the web zip (tools/web/build.sh) and the sums.
# The two builds differ in everything a build should not depend on:
#   first:  <tmp>/a/kestrune,          TZ=UTC,               LC_ALL=C.UTF-8,    umask 022, the real time
#   second: <tmp>/b/elsewhere/source,  TZ=Pacific/Kiritimati (UTC+14), LC_ALL=zh_CN.UTF-8, umask 077,
#           the clock 300 days on (faketime)
# The libraries of the Windows and web builds come from their caches (the
# same for both builds: they are keyed by their sources). For an artifact
# that differs, the members that differ are named (with their listing's
# line: mode, owner, time) and the stage fails.
#   bash tools/reproducible.sh
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/install-deps.sh" reproducible || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
started=$SECONDS

# The second build's locale, made here (no root needed: LOCPATH).
mkdir -p "$work/locales"
localedef -i zh_CN -f UTF-8 "$work/locales/zh_CN.UTF-8" 2> /dev/null ||
  { echo "cannot make the zh_CN.UTF-8 locale" >&2; exit 1; }

# The tracked files as they are in the working tree (the sources, the
# generated assets, the build scripts), in a git checkout of their own, so
# that tools/release.sh finds the same tracked files there.
copy_sources() {
  mkdir -p "$1"
  (cd "$top" && git ls-files -z | tar --null -T - -cf -) | tar -xf - -C "$1"
  (cd "$1" && git init -q && git add -A)
}
# The release folder of a copy (tools/release.sh: every artifact, the
# source tarball and the sums), its log in the copy.
build_all() {  # folder, the command that runs the script (env VAR=VALUE..., faketime...)
  local folder=$1
  shift
  (cd "$folder" && "$@" bash tools/release.sh > release.log 2>&1) || { tail -n 30 "$folder/release.log"; return 1; }
}
artifacts() {  # folder: the release's files, below it
  (cd "$1" && find build-release -mindepth 2 -maxdepth 2 -path 'build-release/kestrune-*' -type f | LC_ALL=C sort)
}

a=$work/a/kestrune b=$work/b/elsewhere/source
copy_sources "$a"
copy_sources "$b"
echo "== First build: $a (TZ=UTC, C.UTF-8, umask 022)"
(umask 022 && build_all "$a" env TZ=UTC LC_ALL=C.UTF-8) || exit 1
echo "   ($((SECONDS - started)) s)"
echo "== Second build: $b (TZ=Pacific/Kiritimati, zh_CN.UTF-8, umask 077, 300 days later)"
# (libfaketime would by default also show every file's time moved on by the
# 300 days, which a later clock does not do: NO_FAKE_STAT keeps the files'
# own times)
(umask 077 &&
  build_all "$b" env NO_FAKE_STAT=1 faketime -f +300d \
    env TZ=Pacific/Kiritimati LOCPATH="$work/locales" LC_ALL=zh_CN.UTF-8) || exit 1
echo "   ($((SECONDS - started)) s)"

# The members of an archive that differ, one line each: a listing line
# (name, mode, owner, time) or the content.
unpack() {  # archive, folder: its members unpacked, and its listing in folder.list
  mkdir -p "$2"
  case "$1" in
    *.tar.gz)
      tar -tvzf "$1" --full-time > "$2.list"
      tar -xzf "$1" -C "$2" ;;
    *.deb)
      dpkg-deb --ctrl-tarfile "$1" | tar -tv --full-time > "$2.list"
      dpkg-deb --fsys-tarfile "$1" | tar -tv --full-time >> "$2.list"
      ar t "$1" >> "$2.list"
      dpkg-deb -R "$1" "$2" ;;
    *.zip)
      zipinfo -l "$1" | sed 1d > "$2.list"  # (the first line names the zip's path)
      unzip -q "$1" -d "$2" ;;
  esac
}
differing_members() {  # first, second
  local x=$work/x y=$work/y
  rm -rf "$x" "$y" "$x.list" "$y.list"
  unpack "$1" "$x"
  unpack "$2" "$y"
  diff "$x.list" "$y.list" | sed -n 's/^[<>] /  listing: /p'
  diff -rq "$x" "$y" | sed -e "s|$x/||g" -e "s|$y/||g" -e 's/^/  content: /'
}

echo "== Compared"
failures=0 passes=0
for artifact in $(artifacts "$a"); do
  if [ ! -f "$b/$artifact" ]; then
    echo "FAIL: $artifact: not made by the second build"
    failures=$((failures + 1))
  elif cmp -s "$a/$artifact" "$b/$artifact"; then
    echo "ok: $artifact: identical ($(stat -c %s "$a/$artifact") bytes, sha256 $(sha256sum < "$a/$artifact" | cut -c1-16))"
    passes=$((passes + 1))
  else
    echo "FAIL: $artifact differs:"
    case "$artifact" in
      *.deb | *.zip | *.tar.gz) differing_members "$a/$artifact" "$b/$artifact" | head -n 20 ;;
      *SHA256SUMS) diff "$a/$artifact" "$b/$artifact" | sed -n 's/^[<>] /  /p' ;;
      *) cmp "$a/$artifact" "$b/$artifact" | head -n 1 ;;  # the installer: makensis's compressed data
    esac
    failures=$((failures + 1))
  fi
done
# the tarball, the .deb, two zips, the installer, the web zip and the sums
[ $((passes + failures)) -eq 7 ] || { echo "FAIL: $((passes + failures)) files compared, not 7"; failures=$((failures + 1)); }
echo "$passes identical, $failures differing ($((SECONDS - started)) s)"
[ "$failures" -eq 0 ]
