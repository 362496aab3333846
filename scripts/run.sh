#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the test pattern and the viewer and runs them. Press Enter to go
# from one picture to the next. With no display the viewer writes the
# pictures as PNG files, and this says where.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
build=$root/build/release
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target testpattern viewer >/dev/null

export PATH="$build/viewer:$PATH" # where the test pattern finds Tevlar.Exe
headless=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  headless=1
  export FB_VIEWER_SNAPSHOTS=${FB_VIEWER_SNAPSHOTS:-$root/build/snapshots/$(date +%Y%m%d-%H%M%S)}
  mkdir -p "$FB_VIEWER_SNAPSHOTS"
  echo "No display: the viewer writes the pictures as PNG files instead."
fi
if [ -t 0 ]; then
  # Enter pressed while it was building would skip the pictures at once.
  while read -r -t 0 _; do read -r _ || break; done
  if [ $headless = 1 ]; then
    echo "Press Enter for the next picture (twice)."
  else
    echo "Press Enter for the next picture (twice); the window stays open at the end (Q closes it)."
  fi
fi

"$build/testpattern/testpattern"

if [ $headless = 1 ]; then # the program's end waited for the viewer's files
  echo "The pictures are in $FB_VIEWER_SNAPSHOTS:"
  ls -1 "$FB_VIEWER_SNAPSHOTS"
fi
