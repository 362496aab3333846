#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the remote view delivers and costs, on loopback, with the animator
# (tests/helpers/animator.cpp) drawing at 60 frames a second and one VNC
# viewer (bench/remote_counter, on libvncclient, 32 bits a pixel) taking
# what it is sent. Each is measured ROUNDS times; the medians are compared.
# Goals: for the whole picture in a new colour each frame, at least 60
# whole pictures a second reach the viewer; for a 32 x 32 sprite moving each
# frame, at most 2 times the sprite's raw size a frame on the wire (32 x 32
# pixels of 4 bytes: 4096 bytes) with raw encoding, the costliest (Tight's
# figure is shown beside it); the viewer's processor
# time with the window and one remote viewer within 1.5 times the viewer
# with the window alone, the same animation under Xvfb, measured by turns:
# the median of each round's ratio, as a round's two runs share the
# machine's state of the moment.
# The remote viewer asks for Tight first, as noVNC and most viewers do.
#   bench/remote_cost.sh BUILD_DIR [ROUNDS]
set -euo pipefail
build=$(cd "$1" && pwd)
rounds=${2:-5}
warm=2    # seconds before measuring: the window is up, the viewer connected
measure=6 # seconds measured
seconds=$((warm + measure + 2))

source "$(dirname "$0")/xvfb.sh"
cleanup() {
  [ -z "${client:-}" ] || kill "$client" 2>/dev/null || true
  [ -z "${vpid:-}" ] || kill "$vpid" 2>/dev/null || true
  stop_xvfb
}
trap cleanup EXIT
start_xvfb

# One run of the animator drawing $1 (frames or sprite), its viewer with a
# window; with $2 (encodings) also the remote view and one remote viewer.
# Prints the viewer's percent of a core over the measured seconds, then the
# remote viewer's line.
run() {
  local shown=$1 encodings=${2:-} a b port counted=""
  rm -f "$work/log"
  if [ -n "$encodings" ]; then
    (cd "$build/viewer" && FB_VIEWER_LOG="$work/log" FB_VIEWER_REMOTE=0 \
      exec "$build/tests/animator" "$shown" $((seconds * 60)) </dev/null) &
  else
    (cd "$build/viewer" && FB_VIEWER_LOG="$work/log" \
      exec "$build/tests/animator" "$shown" $((seconds * 60)) </dev/null) &
  fi
  client=$!
  vpid=$(viewer_with "FB_VIEWER_LOG=$work/log")
  if [ -n "$encodings" ]; then
    for _ in $(seq 100); do
      port=$(grep -o '127\.0\.0\.1:[0-9]*' "$work/log" 2>/dev/null | head -1 | cut -d: -f2) || true
      [ -n "$port" ] && break
      sleep 0.05
    done
    "$build/bench/remote_counter" "$port" "$warm" "$measure" "$encodings" >"$work/counted" &
    counted=$!
  fi
  sleep "$warm"
  a=$(ticks "$vpid")
  sleep "$measure"
  b=$(ticks "$vpid")
  [ -z "$counted" ] || wait "$counted" || echo "updates 0 whole 0 bytes 0 seconds 1" >"$work/counted"
  wait "$client" || true
  kill "$vpid" 2>/dev/null || true
  while [ -e "/proc/$vpid" ]; do sleep 0.05; done
  vpid=""
  awk -v p=$((b - a)) -v t=$((hz * measure)) 'BEGIN { printf "%.1f\n", p * 100 / t }'
  [ -z "$counted" ] || cat "$work/counted"
}

alone=() with=() cost=() fps=() raw_bytes=() tight_bytes=()
for r in $(seq "$rounds"); do
  alone+=("$(run frames | head -1)")
  { read -r cpu; read -r _ _ _ whole _ _ _ took; } < <(run frames "tight hextile raw")
  with+=("$cpu")
  cost+=("$(ratio "$cpu" "${alone[-1]}")")
  fps+=("$(awk -v w="$whole" -v s="$took" 'BEGIN { printf "%.1f", w / s }')")
  { read -r _; read -r _ updates _ _ _ bytes _ _; } < <(run sprite raw)
  raw_bytes+=("$(awk -v b="$bytes" -v u="$updates" 'BEGIN { printf "%.0f", (u > 0 ? b / u : 1e9) }')")
  { read -r _; read -r _ updates _ _ _ bytes _ _; } < <(run sprite "tight hextile raw")
  tight_bytes+=("$(awk -v b="$bytes" -v u="$updates" 'BEGIN { printf "%.0f", (u > 0 ? b / u : 1e9) }')")
  echo "round $r: viewer ${alone[-1]}%, with a remote viewer ${with[-1]}% (${cost[-1]}x)," \
    "${fps[-1]} whole pictures a second to it; sprite ${raw_bytes[-1]} bytes a frame raw," \
    "${tight_bytes[-1]} with tight"
done

v=$(median "${alone[@]}") w=$(median "${with[@]}") c=$(median "${cost[@]}") f=$(median "${fps[@]}")
rb=$(median "${raw_bytes[@]}") zb=$(median "${tight_bytes[@]}")
echo
echo "percent of a core (median of $rounds)   viewer $v%   with one remote viewer $w%"
echo "whole pictures a second to the remote viewer   $f"
echo "a 32 x 32 sprite's frame on the wire           $rb bytes raw, $zb bytes with tight (raw size 4096)"
goal_at_least "whole pictures a second to one remote viewer   " "$f" 60
goal "sprite's bytes a frame / its raw 4096 (x)       " "$(ratio "$rb" 4096)" 2
goal "viewer with a remote viewer / without (x)       " "$c" 1.5
exit $status
