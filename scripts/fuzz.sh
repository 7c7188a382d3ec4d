#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz and runs each for SECONDS (default 20), all at
# once, from the seeds in fuzz/corpus. Inputs a run finds go to build-fuzz/corpus (kept between
# runs, never into the repository); a crashing input goes to build-fuzz/artifacts/TARGET/.
#
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]      e.g. bash scripts/fuzz.sh 600 json_load
#
# Exits non-zero when any target fails, after printing the end of its log.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=()
  for seeds in fuzz/corpus/*/; do targets+=("$(basename "$seeds")"); done
fi

generator=()
if command -v ninja >/dev/null && [ ! -f build-fuzz/Makefile ]; then generator=(-G Ninja); fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz "${generator[@]}" -DBRAWLORA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" >/dev/null

export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t" "build-fuzz/artifacts/$t" build-fuzz/logs
  "build-fuzz/fuzz/${t}_fuzz" "build-fuzz/corpus/$t" "fuzz/corpus/$t" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
    -artifact_prefix="build-fuzz/artifacts/$t/" >"build-fuzz/logs/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'Done [0-9]* runs' "build-fuzz/logs/$t.log" | tail -1 || true)
    echo "fuzz: $t: ${runs:-done} in ${seconds} s, no failure"
  else
    failed=1
    echo "fuzz: $t FAILED; the end of build-fuzz/logs/$t.log:" >&2
    tail -40 "build-fuzz/logs/$t.log" >&2
    echo "fuzz: reproduce with build-fuzz/fuzz/${t}_fuzz build-fuzz/artifacts/$t/<crash file>" >&2
  fi
done
exit "$failed"
