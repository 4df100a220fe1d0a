#!/usr/bin/env python3
"""Prints the end of each failed test's output from a CTest run's log.

Usage: failed-test-output.py BUILD_DIR [LINES]
CTest prints a failed test's output where the test ends, among the lines of
every other test of a parallel run; a run's log is often read only at its
end, so scripts/run-tests.sh repeats there what each failed test printed last.
"""
import os
import sys


def failed_outputs(log_path):
    name, output, in_output = None, [], False
    with open(log_path, encoding="utf-8", errors="replace") as log:
        for line in log:
            line = line.rstrip("\n")
            if " Testing: " in line and line.split(" Testing: ")[0].replace("/", "").isdigit():
                name, output, in_output = line.split(" Testing: ", 1)[1], [], False
            elif line == "Output:" and name:
                in_output = True
            elif line == "<end of output>":
                in_output = False
            elif in_output:
                output.append(line)
            elif name and line.startswith("Test ") and line.endswith("."):
                if line != "Test Passed.":
                    yield name, line, output
                name = None


def main():
    if len(sys.argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    lines = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    log_path = os.path.join(sys.argv[1], "Testing", "Temporary", "LastTest.log")
    if not os.path.exists(log_path):
        return 0
    for name, status, output in failed_outputs(log_path):
        # The first line of CTest's output block is its own rule.
        body = [line for line in output if line.strip("-")]
        print("== %s: %s (last %d lines of its output)" % (name, status, min(lines, len(body))))
        for line in body[-lines:]:
            print("   " + line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
