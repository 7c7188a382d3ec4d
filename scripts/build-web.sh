#!/usr/bin/env bash
# Builds the browser version of Brawlora (WebAssembly + WebGL 2) into ./build-web, a static site:
# index.html, brawlora.js, brawlora.wasm, brawlora.data, the web app manifest and icons.
#
# Everything comes from Debian: the emscripten package compiles the game; Bullet and pugixml are
# compiled for WebAssembly from Debian's own source packages (apt-get source); the header-only
# libraries (glm, nlohmann/json, stb, the Khronos GL header) are the ones the native build uses.
# Nothing is downloaded from anywhere else. The native build never needs any of this.
#
# Work files (source packages, their WebAssembly builds, the game's objects) stay in
# ./build-web-cache, so a second run only rebuilds what changed.
#
#   BRAWLORA_APT_LOCK=FILE   take this lock file (flock) around apt-get
#   BRAWLORA_WEB_JOBS=N      parallel compile jobs (default: every core)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cache="$root/build-web-cache"
site="$root/build-web"
jobs="${BRAWLORA_WEB_JOBS:-$(nproc)}"
started=$SECONDS

# Messages go to standard error.
log() { echo "build-web: $*" >&2; }

# --- packages -------------------------------------------------------------------------------
apt_run() {
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  # Another apt-get on the machine (a second build) is waited for, not failed on.
  local wait=(-o DPkg::Lock::Timeout=600)
  if [ -n "${BRAWLORA_APT_LOCK:-}" ]; then
    "${sudo[@]}" flock "$BRAWLORA_APT_LOCK" env DEBIAN_FRONTEND=noninteractive apt-get "${wait[@]}" "$@"
  else
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${wait[@]}" "$@"
  fi
}

# The compiler, the tool that unpacks source packages, the headers the native build uses too, and
# the browser the test suite plays the build in.
packages=(emscripten dpkg-dev python3 fonttools ccache libglm-dev nlohmann-json3-dev libstb-dev libcereal-dev libgl-dev
          fonts-dejavu-core chromium brotli)
command -v npm >/dev/null 2>&1 || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  log "installing ${missing[*]}"
  apt_run update -qq
  apt_run install -y -qq --no-install-recommends "${missing[@]}"
fi

# emscripten's linker finds Debian's node modules only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
prefix="$cache/prefix"
web_flags="-O3"
# Every compile goes through ccache (em++ works with it too): a clean clone, whose build folders
# are empty, recompiles Bullet, pugixml and the game from the machine's compiler cache in seconds.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# --- third-party libraries from Debian's source packages --------------------------------------
if [ ! -f "$prefix/lib/libBulletDynamics.a" ]; then
  # The very source the native build compiles (cmake/bullet.cmake).
  src="$(bash "$root/scripts/fetch-source.sh" bullet "$root/build-src")"
  log "compiling Bullet from $(basename "$src")"
  emcmake cmake -S "$src" -B "$cache/bullet" "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_C_FLAGS_RELEASE="$web_flags" -DCMAKE_CXX_FLAGS_RELEASE="$web_flags" \
    -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF -DBUILD_SHARED_LIBS=OFF \
    -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON -DUSE_DOUBLE_PRECISION=OFF >/dev/null
  cmake --build "$cache/bullet" -j"$jobs" --target BulletDynamics BulletCollision LinearMath >/dev/null
  mkdir -p "$prefix/lib" "$prefix/include/bullet"
  cp "$cache"/bullet/src/BulletDynamics/libBulletDynamics.a "$cache"/bullet/src/BulletCollision/libBulletCollision.a \
     "$cache"/bullet/src/LinearMath/libLinearMath.a "$prefix/lib/"
  (cd "$src/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
fi

if [ ! -f "$prefix/lib/libpugixml.a" ]; then
  src="$(bash "$root/scripts/fetch-source.sh" pugixml "$cache/src")"
  log "compiling pugixml from $(basename "$src")"
  emcmake cmake -S "$src" -B "$cache/pugixml" "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_CXX_FLAGS_RELEASE="$web_flags" -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF >/dev/null
  cmake --build "$cache/pugixml" -j"$jobs" >/dev/null
  cmake --install "$cache/pugixml" >/dev/null
fi

# --- the game ---------------------------------------------------------------------------------
# The renderer draws codepoints 32-255 only (engine/render/font.cpp): the page ships just those
# glyphs of DejaVu Sans, without hinting (stb_truetype does not read it): 16 KB instead of 740.
font="$cache/DejaVuSans-latin1.ttf"
system_font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
if [ ! -f "$font" ] || [ "$system_font" -nt "$font" ]; then
  pyftsubset "$system_font" --unicodes=U+0020-00FF --no-hinting --layout-features='' --output-file="$font"
fi

# musl's math from Debian's source: the native build compiles it in, and the browser build uses
# emscripten's copy of it with Debian's file wherever the two differ (cmake/portable_math.cmake).
bash "$root/scripts/fetch-source.sh" musl "$root/build-src" >/dev/null

log "compiling the game"
emcmake cmake -S "$root" -B "$cache/game" -DCMAKE_BUILD_TYPE=Release -DBRAWLORA_WEB_PREFIX="$prefix" \
  -DBRAWLORA_WEB_SITE="$site" -DBRAWLORA_WEB_FONT="$font" >/dev/null
# The online transport's check page (build-web-cache/game/engine/net/net_web_check.html), which
# the suite opens against a relay: the browser transport builds and works while the game does
# not link it yet.
cmake --build "$cache/game" -j"$jobs" --target brawlora_web_site net_web_check

# The browser test's driver (web/test/browser_test.js): playwright-core from npm at the locked
# version. It drives Debian's Chromium and downloads no browser of its own.
node_dir="$cache/node"
if [ ! -d "$node_dir/node_modules/playwright-core" ] || ! cmp -s "$root/web/test/package-lock.json" "$node_dir/package-lock.json"; then
  log "installing the browser test's driver"
  mkdir -p "$node_dir"
  cp "$root/web/test/package.json" "$root/web/test/package-lock.json" "$node_dir/"
  (cd "$node_dir" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi

# What a visitor downloads: the files as they are, and as the server sends them compressed (the
# build's own .gz and .br copies; PNG icons are sent as they are).
bytes() { stat -c %s "$1"; }
total=0 total_gz=0 total_br=0
for f in "$site"/*; do
  case "$f" in *.gz|*.br) continue ;; esac
  size=$(bytes "$f")
  total=$((total + size))
  if [ -f "$f.gz" ]; then total_gz=$((total_gz + $(bytes "$f.gz"))); else total_gz=$((total_gz + size)); fi
  if [ -f "$f.br" ]; then total_br=$((total_br + $(bytes "$f.br"))); else total_br=$((total_br + size)); fi
done
log "site in $site: $((total / 1024)) KB, sent as $((total_gz / 1024)) KB with gzip, $((total_br / 1024)) KB with brotli"
log "done in $((SECONDS - started)) s"
