#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs bench/input_latency under a fresh Xvfb with the viewer of the build.
#   bench/input_latency.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source "$(dirname "$0")/xvfb.sh"
trap stop_xvfb EXIT
start_xvfb
cd "$work"
PATH=$build/viewer:$PATH "$build/bench/input_latency"
