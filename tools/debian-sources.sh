#!/usr/bin/env bash
# Sourced by the Windows and web builds: gets the Debian source packages of
# the libraries they build. After
#   debian_sources CACHE PACKAGE...
# the array `versions` holds "package=version" for each package, and each
# package's .dsc and tarballs are in CACHE/sources/PACKAGE_VERSION/. With
# SEED_CACHE set, a complete folder of the same version there is copied
# instead of downloaded (it is only read).

# apt-get source needs a deb-src entry: the same archive as the system's
# debian.sources, its stable suite and main component.
ensure_deb_src() {
  local sources_entry=/etc/apt/sources.list.d/kestrune-deb-src.sources uri sudo=()
  apt-get source --print-uris -qq zlib > /dev/null 2>&1 && return 0
  uri=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  printf 'Types: deb-src\nURIs: %s\nSuites: bookworm\nComponents: main\nSigned-By: %s\n' \
    "${uri:-http://deb.debian.org/debian}" /usr/share/keyrings/debian-archive-keyring.gpg |
    "${sudo[@]}" tee "$sources_entry" > /dev/null
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
}

debian_sources() {  # cache, packages...
  local cache=$1 uris package version folder seed
  shift
  ensure_deb_src
  # The version of each source package this Debian ships, from its .dsc's
  # name (which leaves out an epoch, as zlib's "1:"); one look-up for all.
  uris=$(apt-get source --print-uris -qq "$@")
  versions=()
  for package in "$@"; do
    version=$(sed -n "s/^'[^']*' ${package}_\(.*\)\.dsc .*/\1/p" <<< "$uris" | head -n 1)
    [ -n "$version" ] || { echo "no source package $package" >&2; return 1; }
    versions+=("$package=$version")
    folder=$cache/sources/${package}_$version
    [ -f "$folder/.complete" ] && continue
    rm -rf "$folder"
    mkdir -p "$folder"
    seed=${SEED_CACHE:-}/sources/${package}_$version
    if [ -n "${SEED_CACHE:-}" ] && [ -f "$seed/.complete" ]; then
      cp -a "$seed/." "$folder/"
    else
      # (apt warns that root downloads unsandboxed: that is expected here)
      (cd "$folder" && apt-get source -qq --download-only "$package" 2>&1 > /dev/null |
        grep -v unsandboxed) || true
    fi
    ls "$folder"/*.dsc > /dev/null || return 1
    touch "$folder/.complete"
  done
}
