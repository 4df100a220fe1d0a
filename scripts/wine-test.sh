#!/usr/bin/env bash
# CTest's emulator for the Windows tree: runs one Windows program under Wine
# with the environment every Wine run of ours uses, bounded in time.
# WINEPREFIX and DISPLAY come from scripts/run-tests.sh.
#
# The program's output goes through a file, not CTest's pipe: Wine starts
# its services (rpcss, explorer, ...) on demand from whichever program needs
# them first, they inherit that program's output handles and live on, and a
# pipe they hold would keep CTest waiting until the time-out.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY
limit=${VL_TEST_TIMEOUT:-300}
log=$(mktemp "${TMPDIR:-/tmp}/vl-wine-test.XXXXXX")
timeout -k 10 "$limit" wine "$@" >"$log" 2>&1 </dev/null
status=$?
cat "$log"
rm -f "$log"
exit $status
