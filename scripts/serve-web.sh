#!/usr/bin/env bash
# Serves the browser build (./build-web, made by scripts/build-web.sh) on http://localhost:PORT/
# (default 8017), each file brotli- or gzip-compressed where the browser takes that (the build
# writes the compressed copies; web/serve.py). Ctrl+C stops it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
port="${1:-8017}"
if [ ! -f "$root/build-web/index.html" ]; then
  echo "serve-web: no build-web/index.html yet; build it with: bash scripts/build-web.sh" >&2
  exit 1
fi
echo "serve-web: Brawlora at http://localhost:$port/"
exec python3 "$root/web/serve.py" "$root/build-web" "$port" 127.0.0.1
