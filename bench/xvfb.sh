# SPDX-License-Identifier: MIT
# Sourced by the benchmarks that need a window: start_xvfb starts Xvfb on a
# display of its own (1920 x 1200, so the viewer opens at twice the size),
# exports DISPLAY and sets xvfb to its process id and work to a scratch
# folder; stop_xvfb ends it and removes the folder. ticks and viewer_with
# measure the viewers they start; median gives a run's figure of its rounds,
# ratio the quotient of two; goal and goal_at_least say whether a figure is
# within its goal, and set status to 1 (the script's exit status) if not.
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

# A process's processor time so far, in clock ticks (hz a second).
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

# The viewer this run started, known by an entry of its environment
# ($1, such as DISPLAY=:5): its process id, waiting up to 5 s for it.
viewer_with() {
  local p
  for _ in $(seq 100); do
    for p in $(pgrep -x Tevlar.Exe); do
      grep -qzx "$1" "/proc/$p/environ" 2>/dev/null && { echo "$p"; return; }
    done
    sleep 0.05
  done
  return 1
}

# The median of the numbers given.
median() { printf '%s\n' "$@" | sort -g | sed -n "$(( ($# + 1) / 2 ))p"; }

# The first number over the second, to two places (99 over nothing).
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 99) }'; }

status=0
goal() { figure_against "$1" "$2" '<=' "$3"; }          # what, value, at most
goal_at_least() { figure_against "$1" "$2" '>=' "$3"; } # what, value, at least
figure_against() { # what, value, <= or >=, limit
  if awk -v r="$2" -v op="$3" -v g="$4" 'BEGIN { exit !(op == "<=" ? r <= g : r >= g) }'; then
    echo "$1 $2 $3 $4 met"
  else
    echo "$1 $2 $3 $4 MISSED"
    status=1
  fi
}
