#!/usr/bin/env bash
# CTest's emulator for the Windows tree: runs one Windows program under Wine
# with the environment every Wine run of ours uses, bounded in time.
#
# The program runs in a Wine session that no other program uses at the same
# time: a copy of the template prefix (its registry, data folder and
# wineserver) and an Xvfb of its own (its own focus, pointer and screen).
# Under scripts/run-tests.sh CTest hands each test one of its session slots
# (CTEST_RESOURCE_GROUP_0_SESSIONS): the slot's session lives for the whole
# run and its tests follow one another in it, as every test used to share
# one session, while the slots run side by side. Run without slots, the
# program gets a session of its own, removed when it ends
# (VL_KEEP_TESTRUN=1 keeps it for a look).
#
# The program's output goes through a file, not CTest's pipe: Wine starts
# its services (rpcss, explorer, ...) on demand from whichever program needs
# them first, they inherit that program's output handles and live on, and a
# pipe they hold would keep CTest waiting until the time-out.
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/wine-session.sh"
limit=${VL_TEST_TIMEOUT:-300}
root=${VL_TEST_ROOT:-$top/build/testrun}
mkdir -p "$root"
slot=$(printf '%s' "${CTEST_RESOURCE_GROUP_0_SESSIONS:-}" | sed -n 's/^id:\([^,]*\),.*/\1/p')
if [ -n "$slot" ]; then
  dir="$root/slot-$slot"
  if ! wine_session_slot "$dir"; then
    echo "wine-test: could not make the Wine session of slot $slot in $dir" >&2
    exit 1
  fi
  log=$(mktemp "$dir/output.XXXXXX")
else
  dir=$(mktemp -d "$root/$(basename "$1" .exe).XXXXXX")
  if ! wine_session_make "$dir"; then
    echo "wine-test: could not make a Wine session in $dir" >&2
    exit 1
  fi
  log="$dir/output.log"
fi
# Our own bound comes before CTest's (VL_TEST_TIMEOUT is the test's CTest
# time-out), so that a program that hangs is ended here and its session can
# be taken down: a session a hung program leaves behind would fail the next
# tests of its slot.
bound=$limit
[ "$bound" -gt 40 ] && bound=$((bound - 20))
timeout -k 5 "$bound" wine "$@" >"$log" 2>&1 </dev/null
status=$?
cat "$log"
rm -f "$log"
if [ -n "$slot" ] && [ $status -ne 0 ]; then
  # A failed program may have left windows, locks or a stuck server behind:
  # the slot's next test gets a new session.
  wine_session_end
  rm -rf "$dir"
fi
if [ -z "$slot" ]; then
  wine_session_end
  [ "${VL_KEEP_TESTRUN:-}" = 1 ] || rm -rf "$dir"
fi
exit $status
