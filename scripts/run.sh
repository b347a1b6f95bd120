#!/usr/bin/env bash
# Builds VOXPREP and starts it in the current terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
[ -f build/CMakeCache.txt ] || cmake -S . -B build "${generator[@]}" >/dev/null
cmake --build build --target voxprep >/dev/null
exec build/voxprep
