#!/usr/bin/env bash
# Shared by the Windows smoke run and the unit tests: a private Wine, with an
# X server, a Wine prefix and a home of its own in a fresh folder ($work),
# all stopped and removed on exit. Needs $top, the repository's root.

start_private_wine() {
  # shellcheck source=tools/xvfb-lib.sh
  . "${top:?}/tools/xvfb-lib.sh"
  start_xvfb || return 1
  work=$(mktemp -d)
  export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" HOME=$work/home
  trap stop_private_wine EXIT
  # Wine's audio goes through ALSA: a null default device plays into nothing.
  mkdir -p "$HOME"
  echo 'pcm.!default { type null }' > "$HOME/.asoundrc"
  timeout 120 wineboot -i > /dev/null 2>&1 || { echo "FAIL: wineboot"; return 1; }
}

stop_private_wine() {
  timeout 20 wineserver -k 2> /dev/null
  kill "$XVFB_PID" 2> /dev/null
  rm -rf "$work"
}
