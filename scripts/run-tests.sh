#!/usr/bin/env bash
# Runs every native and Windows test through CTest. The Windows tests run
# side by side in as many Wine sessions as there are processors: CTest's
# resource slots "sessions" (one per session, see build/testrun/slots.json)
# give each running test a session no other test is using, and
# scripts/wine-test.sh, CTest's emulator, makes and enters it.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
. scripts/wine-session.sh
export VL_TEST_ROOT="$top/build/testrun"
rm -rf "$VL_TEST_ROOT"
mkdir -p "$VL_TEST_ROOT"
trap 'wine_session_end_all "$VL_TEST_ROOT"' EXIT

jobs=$(nproc)
slots=""
for i in $(seq 0 $((jobs - 1))); do
  slots="$slots${slots:+,}{\"id\":\"$i\",\"slots\":1}"
done
printf '{"version":{"major":1,"minor":0},"local":[{"sessions":[%s]}]}\n' "$slots" >"$VL_TEST_ROOT/slots.json"

status=0
echo "== native tests"
t0=$SECONDS
ctest --test-dir build/native --output-on-failure -j "$jobs" || status=1
echo "== native tests: $((SECONDS - t0)) s wall"
echo "== Windows tests (Wine)"
t0=$SECONDS
ctest --test-dir build/win --output-on-failure -j "$jobs" --resource-spec-file "$VL_TEST_ROOT/slots.json" || status=1
echo "== Windows tests: $((SECONDS - t0)) s wall"
if [ $status -ne 0 ]; then
  # What each failed test printed last, again here where a run's log is read.
  for tree in build/native build/win; do
    python3 scripts/failed-test-output.py "$tree" 60
  done
  echo "make test: FAILED"
else
  echo "make test: all tests passed"
fi
exit $status
