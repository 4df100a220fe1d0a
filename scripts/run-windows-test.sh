#!/usr/bin/env bash
# Runs the Windows tests whose names match $1 (a CTest regular expression),
# each in a Wine session of its own, with their output; further arguments
# go to CTest. Example: scripts/run-windows-test.sh app_main_frame_rows_test
set -uo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 TEST-NAME-REGEX [ctest arguments...]" >&2
  exit 2
fi
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
name=$1
shift
export VL_TEST_ROOT="$top/build/testrun-one.$$"
trap 'rm -rf "$VL_TEST_ROOT"' EXIT
ctest --test-dir build/win --output-on-failure -R "$name" "$@"
