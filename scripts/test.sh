#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite (unit, sim and window tests).
# The window tests run on a virtual display started here, with Mesa's software GL.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${BRAWLORA_KEEP_DISPLAY:-}" ]; then
  display=":$((90 + RANDOM % 100))"
  Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY="$display"
  sleep 1
fi
export LIBGL_ALWAYS_SOFTWARE=1
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
# Tests never touch a real profile.
export BRAWLORA_DATA_DIR="$(mktemp -d)"

cd build
ctest --output-on-failure -j"$(nproc)" --timeout 600 "$@"
