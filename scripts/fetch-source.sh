#!/usr/bin/env bash
# Unpacks a Debian source package (with Debian's patches applied) into a folder, once, and prints
# the unpacked folder on standard output. Everything else this script says goes to standard error,
# so callers can take its output as the path:
#
#   src="$(bash scripts/fetch-source.sh musl build-src)"
#
# Source packages need a deb-src entry for the archive the machine already uses; when apt knows
# none, one is derived from the machine's own entry (same mirror, same keyring).
#   BRAWLORA_APT_LOCK=FILE   take this lock file (flock) around apt-get
set -euo pipefail
name="$1"
dest="$2"

log() { echo "fetch-source: $*" >&2; }

dir="$(find "$dest" -maxdepth 1 -type d -name "$name-*" 2>/dev/null | sort | head -n1 || true)"
if [ -n "$dir" ]; then echo "$dir"; exit 0; fi

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
apt_run() {
  if [ -n "${BRAWLORA_APT_LOCK:-}" ]; then
    "${sudo[@]}" flock "$BRAWLORA_APT_LOCK" env DEBIAN_FRONTEND=noninteractive apt-get "$@"
  else
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@"
  fi
}

# dpkg-source unpacks and patches what apt-get source downloads.
if ! command -v dpkg-source >/dev/null 2>&1; then
  log "installing dpkg-dev"
  apt_run update -qq >&2
  apt_run install -y -qq --no-install-recommends dpkg-dev >&2
fi

if ! apt-get source --print-uris -qq "$name" 2>/dev/null | grep -q "$name"; then
  sources=/etc/apt/sources.list.d/debian.sources
  target=/etc/apt/sources.list.d/brawlora-deb-src.sources
  if [ ! -f "$target" ]; then
    [ -f "$sources" ] || { log "no $sources to derive a deb-src entry from"; exit 1; }
    log "adding source entries for the archive in $sources"
    sed 's/^Types:.*/Types: deb-src/' "$sources" | "${sudo[@]}" tee "$target" >/dev/null
  fi
  apt_run update -qq >&2
fi

mkdir -p "$dest"
log "unpacking Debian's source package $name into $dest"
(cd "$dest" && apt-get source -qq "$name" >&2)
dir="$(find "$dest" -maxdepth 1 -type d -name "$name-*" | sort | head -n1)"
[ -n "$dir" ] || { log "apt-get source $name left no folder in $dest"; exit 1; }
echo "$dir"
