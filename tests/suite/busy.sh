#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command while the machine is kept busy: BUSY=N loops that spin
# without end (default: one a core), stopped when the command ends, whose
# status this returns. For a suite that must pass on a loaded machine:
#   bash tests/suite/busy.sh bash scripts/test.sh
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: busy.sh COMMAND [ARGUMENT...]" >&2; exit 2; }
loops=()
trap 'kill "${loops[@]}" 2>/dev/null || true' EXIT
for _ in $(seq "${BUSY:-$(nproc)}"); do
  (trap - EXIT; while :; do :; done) &
  loops+=($!)
done
status=0
"$@" || status=$?
exit $status
