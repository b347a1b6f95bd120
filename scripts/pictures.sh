#!/usr/bin/env bash
# Draws the pictures of the README again: runs every key script of doc/screens through
# voxshot, which saves each marked screen there as NAME.svg and NAME.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
[ -f build/CMakeCache.txt ] || cmake -S . -B build "${generator[@]}" >/dev/null
cmake --build build --target voxshot >/dev/null
for script in doc/screens/*.keys; do
  build/voxshot --out doc/screens "$script"
done
echo "Pictures drawn in doc/screens; see what changed with: git status doc/screens"
