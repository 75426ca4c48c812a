#!/usr/bin/env bash
# The README's commands on a fresh Debian 12, as a newcomer meets them: a
# minimal root (mmdebstrap's minbase with git, sudo and ca-certificates,
# from this machine's own Debian sources) and, each in a fresh copy of it,
#   play     as root: a clone of the commit, `bash play.sh`; the game's
#            window appears on an X server outside the root (Xvfb), then
#            the game is ended by its process group;
#   test     as a user with passwordless sudo: `bash test.sh` passes;
#   package  as root: `bash tools/package-deb.sh`; then, in another copy,
#   install  `apt-get install ./kestrune_*.deb`, and the game started by a
#            normal user from its home opens its window.
#
#   bash tools/fresh-root.sh [STAGE...]   (default: all four; as root)
#
# Tries the commit checked out (HEAD), not uncommitted changes. The pristine
# root is kept as a tarball under ~/.cache/kestrune-fresh-root, keyed by the
# sources it was made from and the way it was made, so only the first run
# makes it; the packages the stages download are kept there too and handed
# to each copy's apt, which still resolves and installs everything itself.
# Each copy has /proc, /sys, /dev (with pts and shm) and the X socket
# folder bound in; a trap always undoes the mounts and removes the copies.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
[ "$(id -u)" -eq 0 ] || exec sudo "$0" "$@"
stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=(play test package)  # package runs install too
started=$SECONDS
say() { echo "== $1 ($((SECONDS - started)) s)"; }

SUITE=bookworm
VARIANT=minbase
INCLUDE=git,sudo,ca-certificates
USER_NAME=player            # the normal user of the test and install stages
BUILD_TIMEOUT_S=1800        # the longest a stage may take (test.sh on two cores)
WINDOW_TIMEOUT_S=60         # from the installed game's start to its window

bash "$top/tools/install-deps.sh" fresh
cache=${KESTRUNE_FRESH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kestrune-fresh-root}
archives=$cache/archives    # the .debs the stages downloaded
mkdir -p "$archives"

# The machine's own Debian sources: the deb822 file of a Debian 12 install,
# else the one-line list; mmdebstrap pastes the file into the root.
sources=/etc/apt/sources.list.d/debian.sources
[ -f "$sources" ] || sources=/etc/apt/sources.list
key=$({ echo "$SUITE $VARIANT $INCLUDE"; mmdebstrap --version; cat "$sources"; } | sha256sum | cut -c1-16)
pristine=$cache/root-$key.tar

commit=$(git -C "$top" rev-parse HEAD)
git -C "$top" diff --quiet HEAD || echo "note: uncommitted changes are not tried, only $commit"

runs=$(mktemp -d "$cache/run.XXXXXX")  # beside the archives: hard links reach them
mounts=()
xvfb=""
game_group=""
cleanup() {
  local i pid
  [ -z "$game_group" ] || kill -KILL -- "-$game_group" 2> /dev/null || true
  # Whatever still runs inside a copy was started by this script.
  for pid in /proc/[0-9]*; do
    [[ "$(readlink "$pid/root" 2> /dev/null)" == "$runs"/* ]] && kill -KILL "${pid#/proc/}" 2> /dev/null
  done
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount "${mounts[i]}" 2> /dev/null || umount -l "${mounts[i]}" || echo "cannot unmount ${mounts[i]}" >&2
  done
  mounts=()
  [ -z "$xvfb" ] || kill "$xvfb" 2> /dev/null || true
  # (only once nothing is mounted there any more)
  grep -qF " $runs/" /proc/self/mountinfo || rm -rf "$runs"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# --- The pristine root, made once --------------------------------------------
# (one run at a time makes it: another CI run may be starting too)
exec 9> "$cache/lock"
flock 9
if [ ! -f "$pristine" ]; then
  say "Making the minimal root ($SUITE, $VARIANT, with $INCLUDE)"
  rm -rf "$cache"/root-*.tar "$cache"/making-*.tar  # an older key's root, an interrupted one
  # (mmdebstrap writes a tarball when the name ends in .tar)
  mmdebstrap --quiet --variant="$VARIANT" --include="$INCLUDE" "$SUITE" "$cache/making-$key.tar" "$sources"
  mv "$cache/making-$key.tar" "$pristine"
fi
flock -u 9
echo "minimal root: $pristine ($(du -m "$pristine" | cut -f1) MB)"
git -C "$top" bundle create -q "$runs/kestrune.bundle" HEAD

# --- A fresh copy with the system folders bound in -----------------------------
bind() {  # source, target
  mount --bind "$1" "$2"
  mounts+=("$2")
  mount --make-private "$2"  # mounts below it stay out of the machine's own
}
fresh_copy() {  # name: unpacks the pristine root into $runs/NAME and sets root to it
  root=$runs/$1
  mkdir -p "$root"
  tar -xf "$pristine" -C "$root"
  mount -t proc proc "$root/proc"
  mounts+=("$root/proc")
  bind /sys "$root/sys"
  bind /dev "$root/dev"
  bind /dev/pts "$root/dev/pts"
  bind /dev/shm "$root/dev/shm"
  mkdir -p "$root/tmp/.X11-unix"
  bind /tmp/.X11-unix "$root/tmp/.X11-unix"
  # the packages earlier stages downloaded (hard links where the folders share a disk)
  cp -l "$archives"/*.deb "$root/var/cache/apt/archives/" 2> /dev/null ||
    cp "$archives"/*.deb "$root/var/cache/apt/archives/" 2> /dev/null || true
  cp "$runs/kestrune.bundle" "$root/srv/"
}
# Unmounts a copy's folders again, keeps what its apt downloaded, removes it.
drop_copy() {
  local i kept=()
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    if [[ "${mounts[i]}" == "$root"/* ]]; then umount "${mounts[i]}"; else kept=("${mounts[i]}" "${kept[@]}"); fi
  done
  mounts=("${kept[@]}")
  cp -ln "$root"/var/cache/apt/archives/*.deb "$archives/" 2> /dev/null ||
    cp -n "$root"/var/cache/apt/archives/*.deb "$archives/" 2> /dev/null || true
  rm -rf "$root"
}
add_user() {  # a normal user with passwordless sudo in the copy
  chroot "$root" useradd --create-home --shell /bin/bash "$USER_NAME"
  echo "$USER_NAME ALL=(ALL) NOPASSWD: ALL" > "$root/etc/sudoers.d/$USER_NAME"
  chmod 440 "$root/etc/sudoers.d/$USER_NAME"
}
# Sets login to the command that runs a command line in a login shell of the
# copy, as root or the normal user, in its home, in the environment a login gives
# (/etc/profile's PATH: /usr/games for a normal user), with or without the
# X server's display.
login_command() {  # user, display or "", command line
  local home=/root
  [ "$1" = root ] || home=/home/$1
  login=(chroot --userspec="$1:$1" "$root" /usr/bin/env -i HOME="$home" USER="$1" LOGNAME="$1"
         SHELL=/bin/bash TERM=dumb ${2:+DISPLAY=$2} /bin/bash -lc "cd && $3")
}

# Starts the login command in a process group of its own (the command ends
# in the game, by exec), waits for the game's window on the X server outside,
# checks its size, and ends the group: SDL turns SIGTERM into a quit, so the
# game ends through its orderly shutdown with 0.
window_from() {  # what, timeout in seconds
  local what=$1 limit=$2 window="" size status=0 log=$runs/$1.log
  setsid "${login[@]}" > "$log" 2>&1 &
  game_group=$!
  local deadline=$((SECONDS + limit))
  while [ $SECONDS -lt $deadline ] && kill -0 "$game_group" 2> /dev/null; do
    window=$(xdotool search --onlyvisible --name '^Kestrune' 2> /dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 1
  done
  if [ -z "$window" ]; then
    tail -n 40 "$log"
    echo "FAIL: $what: no window within $limit s"
    return 1
  fi
  size=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
  echo "$what: the window \"$(xdotool getwindowname "$window")\", $size, after $((SECONDS - started)) s"
  kill -TERM -- "-$game_group"
  wait "$game_group" || status=$?
  game_group=""
  [ "$size" = 800x600 ] || { echo "FAIL: $what: the window is $size"; return 1; }
  [ "$status" -eq 0 ] || { tail -n 20 "$log"; echo "FAIL: $what: ended with $status"; return 1; }
  grep -q 'INFO: SDL2 Quit' "$log" || { echo "FAIL: $what: no orderly shutdown"; return 1; }
}
# Runs the login command to its end, its output in the stage's log.
run_logged() {  # what
  timeout "$BUILD_TIMEOUT_S" "${login[@]}" > "$runs/$1.log" 2>&1 && return 0
  tail -n 60 "$runs/$1.log"
  return 1
}

. "$top/tools/xvfb-lib.sh"
start_xvfb
xvfb=$XVFB_PID
trap cleanup EXIT  # (start_xvfb sets a trap of its own)

clone="git clone -q /srv/kestrune.bundle kestrune && cd kestrune && git checkout -q --detach $commit"
failures=0
failed() { echo "FAIL: $1"; failures=$((failures + 1)); }
for stage in "${stages[@]}"; do
  from=$SECONDS
  case "$stage" in
    play)
      say "play: as root, bash play.sh"
      fresh_copy play
      login_command root "$DISPLAY" "$clone && exec bash play.sh"
      window_from play "$BUILD_TIMEOUT_S" || failures=$((failures + 1))
      drop_copy ;;
    test)
      say "test: as $USER_NAME with passwordless sudo, bash test.sh"
      fresh_copy test
      add_user
      login_command "$USER_NAME" "" "$clone && bash test.sh"
      if run_logged test; then grep -E 'tests passed' "$runs/test.log"; else failed "test: bash test.sh"; fi
      drop_copy ;;
    package)
      say "package: as root, bash tools/package-deb.sh"
      fresh_copy package
      login_command root "" "$clone && bash tools/package-deb.sh"
      if run_logged package; then
        cp "$root"/root/kestrune/build-deb/kestrune_*.deb "$runs/"
        echo "package: $(basename "$runs"/kestrune_*.deb) in $((SECONDS - from)) s"
      else
        failed "package: bash tools/package-deb.sh"
      fi
      drop_copy
      compgen -G "$runs/kestrune_*.deb" > /dev/null || continue
      from=$SECONDS
      stage=install
      say "install: as root, apt-get install ./kestrune_*.deb; the game started by $USER_NAME"
      fresh_copy install
      cp "$runs"/kestrune_*.deb "$root/root/"
      login_command root "" "apt-get update -qq &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq ./kestrune_*.deb"
      if run_logged install; then
        add_user
        login_command "$USER_NAME" "$DISPLAY" "exec kestrune"
        window_from install "$WINDOW_TIMEOUT_S" || failures=$((failures + 1))
      else
        failed "install: apt-get install ./kestrune_*.deb"
      fi
      drop_copy ;;
    *) echo "unknown stage $stage (play, test, package)" >&2; exit 2 ;;
  esac
  echo "$stage: $((SECONDS - from)) s"
done
say "Done: $failures failed"
[ "$failures" -eq 0 ]
