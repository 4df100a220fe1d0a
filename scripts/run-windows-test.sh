#!/usr/bin/env bash
# Runs the Windows tests whose names match $1 (a CTest regular expression),
# in a Wine session of their own, with their output; further arguments go
# to CTest. Example: scripts/run-windows-test.sh app_main_frame_rows_test
set -uo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 TEST-NAME-REGEX [ctest arguments...]" >&2
  exit 2
fi
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
. scripts/wine-session.sh
name=$1
shift
wine_session_begin "$top/build/testrun-one.$$"
trap 'wine_session_end; rm -rf "$top/build/testrun-one.$$"' EXIT
ctest --test-dir build/win --output-on-failure -R "$name" "$@"
