#!/usr/bin/env bash
# Draws the pictures of the README again: runs every key script of doc/screens through
# voxshot, which saves each marked screen there as NAME.svg and NAME.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build >/dev/null
cmake --build build --target voxshot >/dev/null
for script in doc/screens/*.keys; do
  build/voxshot --out doc/screens "$script"
done
echo "Pictures drawn in doc/screens; see what changed with: git status doc/screens"
