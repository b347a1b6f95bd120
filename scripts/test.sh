#!/usr/bin/env bash
# Builds everything and runs every test: unit, golden, scripted and end-to-end.
#   BUILD_DIR   where to build (default: build)
#   SANITIZE=1  build with the address and undefined-behaviour sanitizers
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
sanitize=OFF
[ "${SANITIZE:-0}" = 1 ] && sanitize=ON
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
settings=(-DVOXPREP_SANITIZE="$sanitize" -DVOXPREP_TESTS=ON -DVOXPREP_TESTS_REQUIRED=ON)
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$build_dir" "${generator[@]}" "${settings[@]}"
else
  cmake -S . -B "$build_dir" "${settings[@]}" >/dev/null
fi
cmake --build "$build_dir" -j "$(nproc 2>/dev/null || echo 2)"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc 2>/dev/null || echo 2)"
