#!/usr/bin/env bash
# Configures and builds Brawlora into ./build (incremental).
set -euo pipefail
cd "$(dirname "$0")/.."
# Debian's musl source: the math library every build compiles in (cmake/portable_math.cmake);
# Debian's Bullet source: the physics every build compiles in (cmake/bullet.cmake).
bash scripts/fetch-source.sh musl build-src >/dev/null
bash scripts/fetch-source.sh bullet build-src >/dev/null
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
