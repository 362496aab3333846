#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs bench/input_latency under a fresh Xvfb with the viewer of the build.
#   bench/input_latency.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
Xvfb -displayfd 9 -screen 0 1920x1200x24 -nolisten tcp 9>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
cd "$work"
DISPLAY=:$(cat "$work/display") PATH=$build/viewer:$PATH "$build/bench/input_latency"
