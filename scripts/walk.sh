#!/usr/bin/env bash
# Long hunts of the random walks: any number of seeds, through the screens or the command line, each failure
# printed with its seed and its shortest failing sequence, and the keys (or commands) walked per second.
#
#   scripts/walk.sh [FROM-TO] [KEYS_PER_WALK] [screens|commands] [BUILD_DIR]
#   scripts/walk.sh 1-1000 2000               # a thousand screen walks of 2,000 keys
#   scripts/walk.sh 1-200 80 commands         # two hundred command-line walks of 80 commands
#   QUORIX_WALK_SHRINK=0 scripts/walk.sh ...  # report failures without shrinking them
#   QUORIX_WALK_TRACE=1 scripts/walk.sh 7-7   # every screen and the key read on it, on stderr
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
seeds="${1:-1-100}"
keys="${2:-1000}"
kind="${3:-screens}"
build="${4:-$top/build}"
if [ ! -x "$build/tests/walk_tests" ]; then
  cmake -S "$top" -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" --target walk_tests -j 4 >/dev/null
QUORIX_WALK_SEEDS="$seeds" QUORIX_WALK_KEYS="$keys" QUORIX_WALK_KIND="$kind" \
  exec "$build/tests/walk_tests" --gtest_filter='WalkHunt.*' --gtest_brief=1
