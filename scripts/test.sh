#!/usr/bin/env bash
# Installs what is missing, checks the sources' layout, builds everything
# and runs every test: once in a normal build, once under AddressSanitizer
# and UndefinedBehaviorSanitizer, and a short bounded run of the DBF reader
# fuzzer when clang is present.
# The program and its tests are built with warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

# Every source keeps the one layout of .clang-format. The check needs the
# clang-format of Debian 12 (version 14): another version lays some lines
# out otherwise, so with it the check is skipped rather than failed.
if command -v clang-format >/dev/null 2>&1 && clang-format --version | grep -q ' version 14\.'; then
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
  else
    find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run --Werror
  fi
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVO_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVO_SANITIZE=ON -DTAVO_WERROR=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

if command -v clang++ >/dev/null 2>&1 && [ -f fuzz/CMakeLists.txt ]; then
  CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVO_FUZZ=ON -DTAVO_BUILD_GUI=OFF
  cmake --build build-fuzz -j "$jobs" --target fuzz_dbf
  mkdir -p build-fuzz/corpus
  build-fuzz/fuzz/fuzz_dbf -max_total_time=30 -timeout=5 build-fuzz/corpus fuzz/seeds
fi
echo "all test stages passed"
