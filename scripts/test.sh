#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds everything and runs every test: once as users get it (Release,
# warnings as errors), once with the address and undefined-behaviour
# sanitizers (the presets in CMakePresets.json); then builds it with clang
# and runs the unit tests there, and for the whole suite the drawing calls
# under libFuzzer for a minute; then checks that the tests catch a handful
# of planted faults (tests/suite/planted_faults.sh).
# JOBS=N sets how many builds and tests run at once (default: the cores).
# Further arguments go to ctest, e.g. -L unit for the quick core alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
jobs=${JOBS:-$(nproc)}
cd "$root"
for preset in release sanitize; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" >/dev/null
  ctest --preset "$preset" -j "$jobs" "$@" </dev/null
done
echo "== clang build"
cmake --preset clang >/dev/null
cmake --build --preset clang -j "$jobs" >/dev/null
ctest --preset clang -j "$jobs" -L unit </dev/null
if [ $# -eq 0 ]; then # the whole suite only: a minute of fuzzing, the planted faults
  ctest --preset clang -L fuzz </dev/null
  echo "== planted faults"
  JOBS=$jobs bash "$root/tests/suite/planted_faults.sh"
fi
