#!/usr/bin/env bash
# Plays the same seeded headless matches with two builds of the game and compares their final
# state hashes: builds made by different compilers (or for different machines) must play the same
# match bit for bit. Exits 1 and names the first match that differs.
#
#   bash scripts/compare-builds.sh build/app/brawlora build-clang/app/brawlora [SEEDS] [SECONDS]
#
# SEEDS: a list like "1 2 3" (default 1..5); every seed is played in one-player and in survival.
set -euo pipefail
a="$1"
b="$2"
seeds="${3:-1 2 3 4 5}"
seconds="${4:-60}"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

hash_of() {
  local exe="$1" mode="$2" seed="$3" dir
  dir="$(mktemp -d -p "$data")"
  "$exe" --headless --mode "$mode" --seed "$seed" --seconds "$seconds" --data-dir "$dir" 2>/dev/null |
    tail -n1 | sed -n 's/.*"state_hash":"\([0-9a-f]*\)".*/\1/p'
}

compared=0
for mode in one-player survival; do
  for seed in $seeds; do
    ha="$(hash_of "$a" "$mode" "$seed")"
    hb="$(hash_of "$b" "$mode" "$seed")"
    if [ -z "$ha" ] || [ "$ha" != "$hb" ]; then
      echo "compare-builds: $mode seed $seed differs: ${ha:-none} ($a) vs ${hb:-none} ($b)" >&2
      exit 1
    fi
    compared=$((compared + 1))
  done
done
echo "compare-builds: $compared matches, the same state hash from both builds"
