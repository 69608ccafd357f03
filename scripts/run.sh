#!/usr/bin/env bash
# Builds the program and starts it in its own data folder (run/ beside the sources, or the folder given).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
scripts_dir="$top/scripts"
"$scripts_dir/setup.sh"
cmake -S "$top" -B "$top/build-run" -G Ninja -DQUORIX_TESTS=OFF -DQUORIX_BENCH=OFF >/dev/null
cmake --build "$top/build-run" --target quorix -j "$(nproc)"
data="${1:-$top/run}"
mkdir -p "$data"
[ -f "$top/help/QUORIX.HLP" ] && cp "$top/help/QUORIX.HLP" "$data/QUORIX.HLP"
cd "$data"
exec "$top/build-run/quorix"
