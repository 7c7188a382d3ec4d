#!/usr/bin/env bash
# Installs every Debian package Brawlora needs to build, test and play.
# Safe to run again: packages already present are left alone. Works as root or through sudo.
set -euo pipefail

PACKAGES=(
  # toolchain and test frameworks
  g++ cmake make ninja-build pkg-config ccache libgtest-dev libgmock-dev libbenchmark-dev
  # the fuzz targets: clang with libFuzzer and the sanitizer runtimes; readable sanitizer reports
  clang libclang-rt-14-dev llvm
  # the format check of the changed lines (scripts/check-format.sh)
  clang-format
  # window, GL context, input; GL ES headers and Mesa's software renderer
  libsdl2-dev libgles-dev libegl-dev libgl1-mesa-dri
  # virtual display for the window tests
  xvfb xauth
  # key presses sent to the window by the replay test (a match recorded from real keys)
  xdotool
  # the desktop's opener for the web links of the menus and the consent screen
  xdg-utils
  # the developer tools' scripts (the include graph the suite checks)
  python3
  # Debian's source packages (musl's math, Bullet) are unpacked by scripts/fetch-source.sh
  dpkg-dev
  # math, audio
  libglm-dev libopenal-dev libopenal1
  # text, images, fonts
  libstb-dev fonts-dejavu-core
  # the relay and the online transport: Boost.Beast (header-only WebSocket on Boost.Asio)
  libboost-dev
  # serialisation and crypto
  nlohmann-json3-dev libpugixml-dev libcereal-dev libssl-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#PACKAGES[@]} packages already installed"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1
  fi
fi

echo "install-deps: installing ${missing[*]}"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
echo "install-deps: done"
