#!/usr/bin/env bash
# CTest's emulator for the Windows tree: runs one Windows program under Wine
# with the environment every Wine run of ours uses, bounded in time.
# WINEPREFIX and DISPLAY come from scripts/run-tests.sh.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY
limit=${VL_TEST_TIMEOUT:-300}
exec timeout -k 10 "$limit" wine "$@"
