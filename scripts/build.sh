#!/usr/bin/env bash
# Configures and builds Brawlora into ./build (incremental).
set -euo pipefail
cd "$(dirname "$0")/.."
# Debian's musl source: the math library every build compiles in (cmake/portable_math.cmake);
# Debian's Bullet source: the physics every build compiles in (cmake/bullet.cmake).
bash scripts/fetch-source.sh musl build-src >/dev/null
bash scripts/fetch-source.sh bullet build-src >/dev/null
# Warnings are errors when BRAWLORA_WERROR=ON (scripts/test.sh sets it for all its builds), and by
# default on a CI machine (CI=true); BRAWLORA_WERROR=OFF turns them back into warnings.
werror=()
if [ -n "${BRAWLORA_WERROR:-}" ]; then
  werror=(-DBRAWLORA_WERROR="$BRAWLORA_WERROR")
elif [ "${CI:-}" = true ]; then
  werror=(-DBRAWLORA_WERROR=ON)
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${werror[@]}" >/dev/null
cmake --build build -j"$(nproc)"
