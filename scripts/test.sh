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
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$build_dir" "${generator[@]}" -DVOXPREP_SANITIZE="$sanitize"
else
  cmake -S . -B "$build_dir" -DVOXPREP_SANITIZE="$sanitize" >/dev/null
fi
cmake --build "$build_dir" -j "$(nproc 2>/dev/null || echo 2)"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc 2>/dev/null || echo 2)"
