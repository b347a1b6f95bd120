#!/usr/bin/env bash
# Builds the Debian package of VOXPREP (voxprep, voxpick, voxshot and their manual pages)
# in build-package/, from a release build without the tests.
#   --try   then checks it with lintian (where lintian is installed: no error, no warning),
#           and, as root, installs it with dpkg -i, runs the installed voxprep --version and
#           finds its manual page, removes it with dpkg -r and checks that nothing is left
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build-package
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
# The distribution's C library stays shared, so that its fixes reach the programs.
cmake -S . -B "$build_dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DVOXPREP_TESTS=OFF \
  -DVOXPREP_STATIC_C_RUNTIME=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
if ! (cd "$build_dir" && cpack -G DEB >cpack.log 2>&1); then
  cat "$build_dir/cpack.log" >&2
  exit 1
fi
package=$(ls "$build_dir"/voxprep_*.deb)
echo "Package: $package"
[ "${1:-}" = --try ] || exit 0

if command -v lintian >/dev/null 2>&1; then
  echo "lintian:"
  lintian --fail-on error,warning "$package" 2>&1 | grep -v 'running with root privileges' || true
  # Once more for the status alone: the filter above hides it.
  lintian --fail-on error,warning "$package" >/dev/null 2>&1 || {
    echo "lintian finds errors or warnings in $package" >&2
    exit 1
  }
  echo "lintian: no error, no warning."
else
  echo "lintian is not installed: the package is not checked with it."
fi

if [ "$(id -u)" != 0 ]; then
  echo "--try installs the package: run it as root" >&2
  exit 1
fi
if dpkg -s voxprep >/dev/null 2>&1; then
  echo "voxprep is installed already; remove it first (dpkg -r voxprep)" >&2
  exit 1
fi
dpkg -i "$package"
trap 'dpkg -r voxprep >/dev/null 2>&1 || true' EXIT
files=$(dpkg -L voxprep | while read -r f; do [ -f "$f" ] && echo "$f"; done)
echo "Installed:" $files
/usr/bin/voxprep --version
man -w voxprep
dpkg -r voxprep
trap - EXIT
for f in $files; do
  if [ -e "$f" ]; then
    echo "left behind after dpkg -r: $f" >&2
    exit 1
  fi
done
echo "Installed, ran and removed cleanly."
