#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the benchmarks and runs them pinned to one core; each prints its
# ratio table and fails when a goal is missed (the Python module's too). Then the viewer's cost in a
# window (bench/viewer_cost.sh) and the latency of its keys
# (bench/input_latency.sh), whether every frame is shown
# (bench/frames_shown.sh), and the remote view's frames, bytes and cost
# (bench/remote_cost.sh). --peers first installs the
# peer libraries so that bench/peer_bench compares with all of them.
# Further arguments go to every benchmark (e.g. --benchmark_filter=box).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = --peers ]; then
  shift
  bash "$root/scripts/deps.sh" --bench-peers
else
  bash "$root/scripts/deps.sh"
fi
build=$root/build/release
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target draw_bench convert_bench record_bench peer_bench pixels_bench \
  sprite_bench text_bench polygons_bench curves_bench frame_bench plain_window viewer animator input_latency \
  frame_counter screen_frames framebuffer remote_counter >/dev/null
core=$(($(nproc) - 1))
status=0
for b in draw_bench convert_bench record_bench peer_bench pixels_bench sprite_bench text_bench polygons_bench \
  curves_bench frame_bench; do
  echo "== $b"
  taskset -c "$core" "$build/bench/$b" "$@" || status=1
done
# The Python module against raw ctypes (Debian's python3, with its NumPy).
echo "== python_bench"
PYTHONPATH=$build/python taskset -c "$core" /usr/bin/python3 "$root/bench/python_bench.py" || status=1
# The viewer in a window under Xvfb: whole processes, so not pinned.
echo "== viewer_cost"
bash "$root/bench/viewer_cost.sh" "$build" || status=1
echo "== input_latency"
bash "$root/bench/input_latency.sh" "$build" || status=1
echo "== frames_shown"
bash "$root/bench/frames_shown.sh" "$build" || status=1
echo "== remote_cost"
bash "$root/bench/remote_cost.sh" "$build" || status=1
exit $status
