#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the benchmarks and runs them pinned to one core; each prints its
# ratio table and fails when a goal is missed (the Python module's too). Then the viewer's cost in a
# window (bench/viewer_cost.sh) and the latency of its keys
# (bench/input_latency.sh), whether every frame is shown
# (bench/frames_shown.sh), and the remote view's frames, bytes and cost
# (bench/remote_cost.sh). --peers first installs the
# peer libraries so that bench/peer_bench compares with all of them.
# --report also writes the run's figures into docs/performance.md, below
# the line that ends its written text, with the date and the machine.
# Further arguments go to every benchmark (e.g. --benchmark_filter=box).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
peers=0
report=0
while [ $# -gt 0 ]; do
  case $1 in
  --peers) peers=1 ;;
  --report) report=1 ;;
  *) break ;;
  esac
  shift
done
if [ $peers = 1 ]; then
  bash "$root/scripts/deps.sh" --bench-peers
else
  bash "$root/scripts/deps.sh"
fi

page=$root/docs/performance.md
marker='<!-- Everything below is written by scripts/bench.sh --report. -->'
if [ $report = 1 ]; then
  grep -qxF "$marker" "$page" 2>/dev/null ||
    { echo "$page has no line $marker to write the figures below"; exit 1; }
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
  started=$(date -u '+%Y-%m-%d %H:%M UTC')
fi

build=$root/build/release
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target draw_bench convert_bench record_bench peer_bench pixels_bench \
  sprite_bench text_bench polygons_bench curves_bench frame_bench plain_window viewer animator input_latency \
  frame_counter screen_frames framebuffer remote_counter >/dev/null
core=$(($(nproc) - 1))
status=0
ran=()

# NAME COMMAND...: one benchmark, its output kept for the report.
bench_run() {
  local name=$1
  shift
  echo "== $name"
  ran+=("$name")
  if [ $report = 0 ]; then
    "$@"
    return
  fi
  cut -d' ' -f1-3 /proc/loadavg >"$out/$name.load"
  local rc=0
  "$@" | tee "$out/$name.txt" || rc=$?
  echo "$rc" >"$out/$name.rc"
  return "$rc"
}

for b in draw_bench convert_bench record_bench peer_bench pixels_bench sprite_bench text_bench polygons_bench \
  curves_bench frame_bench; do
  bench_run "$b" taskset -c "$core" "$build/bench/$b" "$@" || status=1
done
# The Python module against raw ctypes (Debian's python3, with its NumPy).
bench_run python_bench env PYTHONPATH="$build/python" taskset -c "$core" /usr/bin/python3 \
  "$root/bench/python_bench.py" || status=1
# The viewer in a window under Xvfb: whole processes, so not pinned.
bench_run viewer_cost bash "$root/bench/viewer_cost.sh" "$build" || status=1
bench_run input_latency bash "$root/bench/input_latency.sh" "$build" || status=1
bench_run frames_shown bash "$root/bench/frames_shown.sh" "$build" || status=1
bench_run remote_cost bash "$root/bench/remote_cost.sh" "$build" || status=1

if [ $report = 1 ]; then
  new=$out/performance.md
  awk -v m="$marker" '{ print } $0 == m { exit }' "$page" >"$new"
  {
    echo
    echo "## The figures"
    echo
    echo "Measured $started at commit $(git -C "$root" describe --always --dirty 2>/dev/null || echo "(none: a tree outside git)"),"
    echo "on $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1),"
    echo "$(nproc) cores, $(uname -sr); the benchmarks pinned to core $core."
    [ $# -eq 0 ] || echo "Arguments to every benchmark: \`$*\`."
    echo
    for name in "${ran[@]}"; do
      txt=$out/$name.txt
      verdict="its goals met"
      [ "$(cat "$out/$name.rc")" = 0 ] || verdict="a goal MISSED (exit status $(cat "$out/$name.rc"))"
      echo "### $name"
      echo
      echo "Load average $(cat "$out/$name.load") at its start; $verdict."
      echo
      # A Google Benchmark run: its ratios first, then its own table.
      at=$(grep -n '^benchmark  *against  *ratio  *goal' "$txt" | tail -n 1 | cut -d: -f1 || true)
      if [ -n "$at" ] && grep -q '^----' "$txt"; then
        echo '```'
        tail -n "+$at" "$txt"
        echo '```'
        echo
        echo "<details><summary>Google Benchmark's table</summary>"
        echo
        echo '```'
        head -n "$((at - 1))" "$txt" | awk 'NF { for (; n > 0; n--) print ""; print; next } { n++ }'
        echo '```'
        echo
        echo "</details>"
      else
        echo '```'
        cat "$txt"
        echo '```'
      fi
      echo
    done
  } >>"$new"
  cp "$new" "$page"
  echo "wrote $page"
fi
exit $status
