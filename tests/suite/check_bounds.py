#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that every test CTest knows in a build folder has a TIMEOUT and
at least one of the suite's labels, so that a new test cannot hang the run
without a bound nor fall outside every part of it."""
import json
import subprocess
import sys

LABELS = {"unit", "process", "window", "python", "browser", "package", "fuzz"}


def main(build):
    listing = subprocess.run(
        ["ctest", "--show-only=json-v1"], cwd=build, capture_output=True, text=True, check=True
    )
    tests = json.loads(listing.stdout)["tests"]
    faults = []
    for test in tests:
        props = {p["name"]: p["value"] for p in test.get("properties", [])}
        labels = set(props.get("LABELS", []))
        if not props.get("TIMEOUT"):
            faults.append("%s: no TIMEOUT" % test["name"])
        if not labels & LABELS:
            faults.append("%s: none of the labels %s" % (test["name"], sorted(LABELS)))
    if not tests:
        faults.append("no tests listed in %s" % build)
    for fault in faults:
        print(fault)
    print("%d tests, %d without a bound or a label" % (len(tests), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
