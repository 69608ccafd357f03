#!/usr/bin/env bash
# Builds and runs every test three times: the default build (RelWithDebInfo, as scripts/run.sh builds), a
# Release build (-O3, as the benchmarks are built; GCC warns differently there), then a build under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
# Every source file as .clang-format has it.
find src tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run --Werror

for kind in default release asan; do
  dir=build-test-$kind
  flags=(-DQUORIX_SANITIZE=OFF)
  case $kind in
    release) flags+=(-DCMAKE_BUILD_TYPE=Release) ;;
    asan) flags=(-DQUORIX_SANITIZE=ON -DQUORIX_BENCH=OFF) ;;
  esac
  cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
done
echo "all tests passed (default, Release and sanitizer builds)"
