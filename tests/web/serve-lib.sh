#!/usr/bin/env bash
# Sourced by the scripts that drive the web build in Chromium (tests/web/run.sh,
# tools/web/benchmark.sh).

# puppeteer-core as tests/web/package-lock.json pins it (it downloads no
# browser); again only when the lockfile changed.
install_puppeteer() {  # the folder of package-lock.json
  if ! cmp -s "$1/package-lock.json" "$1/node_modules/.kestrune-lock"; then
    (cd "$1" && npm ci --no-audit --no-fund --loglevel=error)
    cp "$1/package-lock.json" "$1/node_modules/.kestrune-lock"
  fi
}

# A folder of the run's own (sets work), removed on exit with the local
# server, if one was started.
make_work_folder() {
  work=$(mktemp -d)
  server=""
  trap remove_work_folder EXIT
}
remove_work_folder() {
  [ -n "$server" ] && kill "$server" 2> /dev/null
  rm -rf "$work"
}

# A local server of a folder on a free port of 127.0.0.1 (it says which once
# it listens): sets server (its process) and port.
serve_folder() {  # folder, log file
  python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$1" > "$2" 2>&1 &
  # shellcheck disable=SC2034  # read by the caller
  server=$!
  port=""
  for _ in $(seq 50); do
    port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$2" | head -n 1)
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { cat "$2"; return 1; }
}
