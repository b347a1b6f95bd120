#!/usr/bin/env bash
# Builds VOXPREP and starts it in this terminal, in a fresh scratch folder that holds stand-ins
# for the five product files, so that the installation has something to copy. Drive C: is that
# folder; the folder's name is printed when the run ends.
set -euo pipefail
cd "$(dirname "$0")/.."
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
[ -f build/CMakeCache.txt ] || cmake -S . -B build "${generator[@]}" >/dev/null
cmake --build build --target voxprep >/dev/null
program="$PWD/build/voxprep"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/voxprep-run-XXXXXX")
cp demo/VOXRUN.EXE demo/QSHOW.EXE demo/DOCUMENT.TXT demo/INSTALL.TXT demo/REGISTER.TXT "$scratch"
status=0
(cd "$scratch" && "$program") || status=$?
echo "VOXPREP ran in $scratch (drive C:)."
exit "$status"
