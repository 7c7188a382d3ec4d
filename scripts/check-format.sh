#!/usr/bin/env bash
# Checks that the C++ lines a change touches follow .clang-format; lines it leaves alone are not
# judged (the tree is not reformatted as a whole). Compares the working tree with BASE: the given
# revision, else where the branch left main (origin/main or main), else the previous commit.
# Prints what clang-format would change and exits 1 when it would change anything.
#   scripts/check-format.sh [BASE]
set -euo pipefail
cd "$(dirname "$0")/.."
base="${1:-}"
if [ -z "$base" ]; then
  for candidate in origin/main main; do
    if git rev-parse --verify -q "$candidate" >/dev/null; then base="$(git merge-base HEAD "$candidate")"; break; fi
  done
fi
[ -n "$base" ] || base="HEAD~1"
if ! command -v git-clang-format >/dev/null && ! git clang-format -h >/dev/null 2>&1; then
  echo "check-format: git clang-format is missing (apt-get install clang-format)" >&2
  exit 1
fi
out="$(git clang-format --diff --extensions cpp,h,cc "$base" -- . 2>&1 || true)"
case "$out" in
  ""|*"no modified files to format"*|*"clang-format did not modify any files"*)
    echo "check-format: the changed lines since ${base:0:12} follow .clang-format"; exit 0 ;;
esac
echo "$out"
echo "check-format: run 'git clang-format $base' to format the changed lines" >&2
exit 1
