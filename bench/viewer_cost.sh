#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The viewer's processor time while a client animates the whole picture at
# 60 frames a second in a window at twice the size, under Xvfb, against
# plain_window showing the same pictures the plainest way. Both run for the
# same time, by turns, ROUNDS times; the medians are compared.
# Goal: the viewer within 1.15 times the plain program.
#   bench/viewer_cost.sh BUILD_DIR [ROUNDS]
set -euo pipefail
build=$(cd "$1" && pwd)
rounds=${2:-3}
goal=1.15
warm=2    # seconds before measuring: the window is up
measure=6 # seconds measured

source "$(dirname "$0")/xvfb.sh"
cleanup() {
  [ -z "${vpid:-}" ] || kill "$vpid" 2>/dev/null || true
  [ -z "${client:-}" ] || kill "$client" 2>/dev/null || true
  stop_xvfb
}
trap cleanup EXIT
start_xvfb

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

# Percent of one core that process $1 used over the measured seconds,
# and the X server's over the same time.
measure() {
  local pid=$1 a b xa xb
  sleep "$warm"
  a=$(ticks "$pid") xa=$(ticks "$xvfb")
  sleep "$measure"
  b=$(ticks "$pid") xb=$(ticks "$xvfb")
  echo "$(( (b - a) * 100 / (hz * measure) )) $(( (xb - xa) * 100 / (hz * measure) ))"
}

viewer_pid() { # the viewer this run started: it carries our display
  local p
  for _ in $(seq 100); do
    for p in $(pgrep -x Tevlar.Exe); do
      grep -qzx "DISPLAY=$DISPLAY" "/proc/$p/environ" 2>/dev/null && { echo "$p"; return; }
    done
    sleep 0.05
  done
  return 1
}

plain=() viewer=() plain_x=() viewer_x=()
seconds=$((warm + measure + 2))
for r in $(seq "$rounds"); do
  "$build/bench/plain_window" 2 "$seconds" &
  shown=$!
  read -r cpu xcpu < <(measure "$shown")
  wait "$shown"
  plain+=("$cpu") plain_x+=("$xcpu")

  (cd "$build/viewer" && "$build/tests/animator" frames $((seconds * 60)) </dev/null) &
  client=$!
  vpid=$(viewer_pid)
  read -r cpu xcpu < <(measure "$vpid")
  wait "$client" || true
  kill "$vpid" 2>/dev/null || true
  viewer+=("$cpu") viewer_x+=("$xcpu")
  echo "round $r: plain ${plain[-1]}% (X ${plain_x[-1]}%), viewer ${viewer[-1]}% (X ${viewer_x[-1]}%)"
done

median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
p=$(median "${plain[@]}") v=$(median "${viewer[@]}")
px=$(median "${plain_x[@]}") vx=$(median "${viewer_x[@]}")
ratio=$(awk -v v="$v" -v p="$p" 'BEGIN { printf "%.2f", (p > 0 ? v / p : 99) }')
echo
echo "percent of a core (median of $rounds)   viewer $v%   plain SDL $p%"
echo "X server meanwhile                       viewer $vx%   plain SDL $px%"
if awk -v r="$ratio" -v g="$goal" 'BEGIN { exit !(r <= g) }'; then
  echo "viewer / plain SDL ${ratio}x <= ${goal}x met"
else
  echo "viewer / plain SDL ${ratio}x <= ${goal}x MISSED"
  exit 1
fi
