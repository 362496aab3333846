# SPDX-License-Identifier: MIT
# Sourced by the benchmarks that need a window: start_xvfb starts Xvfb on a
# display of its own (1920 x 1200, so the viewer opens at twice the size),
# exports DISPLAY and sets xvfb to its process id and work to a scratch
# folder; stop_xvfb ends it and removes the folder.
start_xvfb() {
  work=$(mktemp -d)
  Xvfb -displayfd 9 -screen 0 1920x1200x24 -nolisten tcp -noreset 9>"$work/display" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=:$(cat "$work/display")
}

stop_xvfb() {
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
