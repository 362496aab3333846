#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds everything and runs every test: once as users get it (Release,
# warnings as errors), once with the address and undefined-behaviour
# sanitizers (the presets in CMakePresets.json); then checks that the tests
# catch a handful of planted faults (tests/suite/planted_faults.sh).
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
if [ $# -eq 0 ]; then # the whole suite only
  echo "== planted faults"
  JOBS=$jobs bash "$root/tests/suite/planted_faults.sh"
fi
