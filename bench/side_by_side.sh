#!/usr/bin/env bash
# Builds the programs in release form and measures VOXPREP side by side with an ncursesw
# program painting the same frames: bytes on each family of terminals against ncurses and
# against the floor (bench/README.md), screens checked through a terminal model, key ->
# repaint, start-up, memory, and wake-ups and processor time on each waiting screen.
#   IDLE_SECONDS  the idle spell on each waiting screen (default 10)
#   ROUNDS        runs of the typical walk for the timings (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f /usr/include/ncursesw/curses.h ] && [ ! -f /usr/include/curses.h ]; then
  echo "ncursesw headers missing: apt-get update && apt-get install libncurses-dev" >&2
  exit 1
fi
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
[ -f build-bench/CMakeCache.txt ] ||
  cmake -S . -B build-bench "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DVOXPREP_BENCH=ON \
    -DVOXPREP_TESTS=OFF >/dev/null
cmake --build build-bench -j 2 --target voxprep voxpick voxprep_ncurses_peer voxprep_side_by_side \
  >/dev/null
build-bench/bench/voxprep_side_by_side build-bench/voxprep build-bench/voxpick \
  build-bench/bench/voxprep_ncurses_peer --idle "${IDLE_SECONDS:-10}" --rounds "${ROUNDS:-5}"
