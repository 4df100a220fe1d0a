#!/usr/bin/env bash
# Fills the library of a Wine prefix (WINEPREFIX, else ~/.wine) with
# generated photos, for trying `make run` on a full library:
#   scripts/fill-library.sh [TYPES [CATEGORIES [ALBUMS [PHOTOS]]]]
# (defaults: WLOACF, 3 categories of 4 albums of 60 photos per type).
# It runs the fill tool built from the library code (make build-win) under
# Wine, so the library lands where the program looks for it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
tool="$top/build/win/bin/vl_fill_library.exe"
if [ ! -f "$tool" ]; then
  echo "The fill tool is not built: run make build-win first." >&2
  exit 1
fi
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY
prefix=${WINEPREFIX:-$HOME/.wine}
export WINEPREFIX="$prefix"
if [ ! -d "$prefix" ]; then
  cp -a "$top/.deps/wineprefix" "$prefix"
fi
. "$top/scripts/wine-session.sh"
server_was_running=false
if wineserver_running "$prefix"; then server_was_running=true; fi
wine "$tool" "$@"
# Wine's server outlives its last program by a few seconds, with this run's
# desktop (none, without a display): a `make run` started meanwhile would
# take it for the user's and show its windows there. A server this run
# started is waited for.
if ! $server_was_running; then
  wineserver -w
fi
