#!/usr/bin/env bash
# Builds the fuzz targets with clang++ under the address and undefined-behaviour sanitizers and
# runs each for a while, starting from a copy of its seed corpus (fuzz/corpus/<target>) and
# with its dictionary. An input that breaks a target is kept in <build>/crashes/<target>/;
# make it a regression case in the ordinary tests, and add it to the seed corpus.
#   FUZZ_SECONDS  how long each target runs (default 5)
#   BUILD_DIR     where to build (default build-fuzz)
#   arguments     the targets to run, without "fuzz_" (default: every one)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-5}
build_dir=${BUILD_DIR:-build-fuzz}
mkdir -p "$build_dir"
build_dir=$(cd "$build_dir" && pwd)  # the targets change their folder while they run
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(key_decoder dos_path channel_reads command_line number_form wizard)
fi
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$build_dir" "${generator[@]}" -DCMAKE_CXX_COMPILER=clang++ -DVOXPREP_FUZZ=ON \
    -DVOXPREP_TESTS=OFF >/dev/null
fi
cmake --build "$build_dir" -j "$(nproc 2>/dev/null || echo 2)" --target "${targets[@]/#/fuzz_}"

broken=()
for target in "${targets[@]}"; do
  corpus="$build_dir/corpus/$target"
  crashes="$build_dir/crashes/$target"
  log="$build_dir/fuzz_$target.log"
  mkdir -p "$corpus" "$crashes"
  cp -n "fuzz/corpus/$target"/* "$corpus/"
  dictionary=()
  [ -f "fuzz/$target.dict" ] && dictionary=(-dict="$PWD/fuzz/$target.dict")
  if "$build_dir/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=20 \
      -artifact_prefix="$crashes/" "${dictionary[@]}" "$corpus" >"$log" 2>&1; then
    echo "fuzz_$target: $(grep -o 'Done [0-9]* runs' "$log" | tail -1) in ${seconds}s, nothing broke"
  else
    broken+=("$target")
    echo "fuzz_$target BROKE:"
    grep -E 'fuzz property broken|ERROR|SUMMARY|Test unit written' "$log" | head -8
  fi
done
if [ ${#broken[@]} -gt 0 ]; then
  echo "Broken: ${broken[*]}; the inputs are in $build_dir/crashes, the logs in $build_dir."
  exit 1
fi
