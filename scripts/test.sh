#!/usr/bin/env bash
# Installs what is needed and builds; builds the game with clang too (build-clang) and checks that
# both builds play seeded matches to the same state hash; runs the suite built with AddressSanitizer
# and UndefinedBehaviorSanitizer (build-asan), every fuzz target for 20 s (build-fuzz,
# scripts/fuzz.sh), and the whole test suite (unit, sim and window tests). The window tests run on
# a virtual display started here, with Mesa's software GL. The browser version is built too
# (scripts/build-web.sh into build-web/) and the suite plays it in headless Chromium.
# BRAWLORA_SKIP_SANITIZE=1 / BRAWLORA_SKIP_FUZZ=1 / BRAWLORA_SKIP_CLANG=1 / BRAWLORA_SKIP_WEB=1 leave
# those stages out of a local run.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS=0
bash scripts/install-deps.sh
# Whether a compiler warning fails this run's builds: the main one (scripts/build.sh), clang's and
# the sanitizers'.
export BRAWLORA_WERROR="${BRAWLORA_WERROR:-ON}"
# The C++ lines the change touches follow .clang-format (untouched lines are not judged).
bash scripts/check-format.sh
bash scripts/build.sh
echo "test.sh: install and build took $SECONDS s"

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

# Each stage says how long it took.
stage_start=$SECONDS
stage() { echo "test.sh: $1 took $((SECONDS - stage_start)) s"; stage_start=$SECONDS; }
# Runs a command whose output only matters when it fails (a second build, say): on failure the
# end of what it printed is shown (ninja prints compiler errors on standard output), and the free
# disk space, which a full disk makes the usual suspect.
quiet() {
  local log
  log="$(mktemp)"
  if ! "$@" >"$log" 2>&1; then
    echo "test.sh: failed: $*" >&2
    grep -E "error|FAILED|Killed|No space" "$log" | head -40 >&2 || true
    tail -60 "$log" >&2
    df -h . >&2 || true
    rm -f "$log"
    return 1
  fi
  rm -f "$log"
}

# The game built by clang too: both compilers' builds must play every seeded match bit for bit
# alike (cmake/portable_math.cmake), or replays and online play would part ways.
if [ -z "${BRAWLORA_SKIP_CLANG:-}" ]; then
  generator=()
  if command -v ninja >/dev/null && [ ! -f build-clang/Makefile ]; then generator=(-G Ninja); fi
  CC=clang CXX=clang++ quiet cmake -S . -B build-clang "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBRAWLORA_BENCH=OFF -DBRAWLORA_WERROR="$BRAWLORA_WERROR"
  quiet cmake --build build-clang -j"$(nproc)" --target brawlora
  bash scripts/compare-builds.sh build/app/brawlora build-clang/app/brawlora
  stage "clang build and the same matches"
fi

# The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer; any report fails the
# run. Leaks inside the system's GL, audio and window libraries are listed in scripts/lsan.supp.
# The sanitizers make code several times slower, so a test that follows real time (the audio
# written to a wave file, window frames) can miss its window on a busy machine: each test gets a
# second run, and only a test that fails twice fails the stage.
if [ -z "${BRAWLORA_SKIP_SANITIZE:-}" ]; then
  # -O1 and line tables only: what the sanitizers need for exact reports, at half the compile time.
  generator=()
  if command -v ninja >/dev/null && [ ! -f build-asan/Makefile ]; then generator=(-G Ninja); fi
  quiet cmake -S . -B build-asan "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DBRAWLORA_SANITIZE=address,undefined -DBRAWLORA_BENCH=OFF -DBRAWLORA_WERROR="$BRAWLORA_WERROR"
  quiet cmake --build build-asan -j"$(nproc)"
  stage "sanitizer build"
  ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=1" \
  UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
  LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0" \
    ctest --test-dir build-asan --output-on-failure -j"$(nproc)" --timeout 900 --repeat until-pass:2 "$@"
  stage "sanitizer suite"
fi

# The browser version: a compile that breaks fails the run, and so does a browser test that cannot
# run (no site, no Chromium) instead of skipping.
if [ -z "${BRAWLORA_SKIP_WEB:-}" ]; then
  bash scripts/build-web.sh
  export BRAWLORA_WEB_REQUIRED=1
  stage "browser build"
fi

# Every fuzz target for a short while from its seeds.
if [ -z "${BRAWLORA_SKIP_FUZZ:-}" ]; then
  bash scripts/fuzz.sh "${BRAWLORA_FUZZ_SECONDS:-20}"
  stage "fuzz targets"
fi

ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600 "$@"
stage "suite"
