#!/usr/bin/env bash
# Installs what is needed, builds, and starts the game. Without a display it plays a headless
# demo match and prints what happened.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
if [ -n "${DISPLAY:-}" ] && [ -z "${BRAWLORA_HEADLESS:-}" ]; then
  exec ./build/app/brawlora "$@"
fi
echo "play: no display; running a headless demo"
exec ./build/app/brawlora --headless --seconds 10 "$@"
