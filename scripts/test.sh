#!/usr/bin/env bash
# Builds and runs every test three times: the default build (RelWithDebInfo, as scripts/run.sh builds) and a
# Release build (-O3, as the benchmarks are built; GCC warns differently there), both with GCC, and a build
# with Clang under AddressSanitizer and UndefinedBehaviorSanitizer (Clang's warnings and its sanitizers).
# The three build and test side by side, each with half the processors: one build's link steps and tests,
# which mostly wait, leave room for the others' compiles. Each writes its output to build-test-KIND/test.log,
# shown when it fails. The benchmarks are built once, in the Release build they are measured in.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
share=$(((jobs + 1) / 2))
# Every source file as .clang-format has it.
find src tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run --Werror

run_tree() {
  local kind=$1 dir=build-test-$1
  local flags=(-DQUORIX_SANITIZE=OFF)
  case $kind in
    default) flags+=(-DQUORIX_BENCH=OFF) ;;
    release) flags+=(-DCMAKE_BUILD_TYPE=Release) ;;
    asan) flags=(-DCMAKE_CXX_COMPILER=clang++ -DQUORIX_SANITIZE=ON -DQUORIX_BENCH=OFF) ;;
  esac
  cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
  cmake --build "$dir" -j "$share"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

kinds=(asan default release)
pids=()
for kind in "${kinds[@]}"; do
  mkdir -p "build-test-$kind"
  run_tree "$kind" >"build-test-$kind/test.log" 2>&1 &
  pids+=($!)
done
failed=()
for i in "${!kinds[@]}"; do
  if wait "${pids[$i]}"; then
    echo "${kinds[$i]}: built, all tests passed"
  else
    failed+=("${kinds[$i]}")
  fi
done
for kind in "${failed[@]}"; do
  echo "==== $kind failed: build-test-$kind/test.log ===="
  cat "build-test-$kind/test.log"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}"
  exit 1
fi
echo "all tests passed (default, Release and Clang sanitizer builds)"
