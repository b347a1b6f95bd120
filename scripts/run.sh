#!/usr/bin/env bash
# Builds VOXPREP (the program alone, not the tests) and starts it in this terminal, in a fresh
# scratch folder that holds stand-ins for the five product files, so that the installation has
# something to copy. Drive C: is that folder; the folder's name is printed when the run ends.
set -euo pipefail
cd "$(dirname "$0")/.."
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
if [ ! -f build/CMakeCache.txt ]; then
  echo "run.sh: configuring the build in build/ ..."
  # The tests are not built here; ./scripts/test.sh turns them on in the same folder.
  cmake -S . -B build "${generator[@]}" -DVOXPREP_TESTS=OFF >/dev/null
fi
echo "run.sh: building voxprep (the first build takes a minute or two) ..."
cmake --build build --target voxprep -j "$(nproc 2>/dev/null || echo 2)"
program="$PWD/build/voxprep"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/voxprep-run-XXXXXX")
cp demo/VOXRUN.EXE demo/QSHOW.EXE demo/DOCUMENT.TXT demo/INSTALL.TXT demo/REGISTER.TXT "$scratch"
echo "run.sh: starting voxprep in $scratch (drive C:) ..."
status=0
(cd "$scratch" && "$program") || status=$?
echo "VOXPREP ran in $scratch (drive C:); exit status $status."
exit "$status"
