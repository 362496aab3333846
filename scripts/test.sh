#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds everything and runs every test: once as users get it (Release,
# warnings as errors), once with the address and undefined-behaviour
# sanitizers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
jobs=$(nproc)
for kind in release sanitize; do
  build=$root/build/$kind
  flags=(-DCMAKE_BUILD_TYPE=Release -DFB_WERROR=ON)
  [ $kind = sanitize ] && flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DFB_WERROR=ON -DFB_SANITIZE=ON)
  echo "== $kind build"
  cmake -S "$root" -B "$build" "${flags[@]}" >/dev/null
  cmake --build "$build" -j "$jobs" >/dev/null
  (cd "$build" && ctest --output-on-failure -j "$jobs" </dev/null)
done
