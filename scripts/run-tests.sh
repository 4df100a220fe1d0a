#!/usr/bin/env bash
# Runs every native and Windows test through CTest: one Xvfb and one fresh
# Wine prefix (copied from the template) for the whole run.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
. scripts/wine-session.sh
wine_session_begin "$top/build/testrun"
trap wine_session_end EXIT

jobs=$(nproc)
status=0
echo "== native tests"
ctest --test-dir build/native --output-on-failure -j "$jobs" || status=1
echo "== Windows tests (Wine)"
ctest --test-dir build/win --output-on-failure -j "$jobs" || status=1
if [ $status -ne 0 ]; then
  echo "make test: FAILED"
else
  echo "make test: all tests passed"
fi
exit $status
