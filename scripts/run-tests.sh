#!/usr/bin/env bash
# Runs every native and Windows test through CTest: one Xvfb and one fresh
# Wine prefix (copied from the template) for the whole run.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

run_dir="$top/build/testrun"
rm -rf "$run_dir"
mkdir -p "$run_dir"
cp -a "$top/.deps/wineprefix" "$run_dir/prefix"
export WINEPREFIX="$run_dir/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY
# Wine's sound goes to a null ALSA device.
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' > "$run_dir/asound.conf"
export ALSA_CONFIG_PATH="$run_dir/asound.conf"

# Pick a free display number for our own Xvfb.
disp=99
while [ -e "/tmp/.X11-unix/X$disp" ] || [ -e "/tmp/.X$disp-lock" ]; do disp=$((disp + 1)); done
Xvfb ":$disp" -screen 0 1280x1024x24 -nolisten tcp >"$run_dir/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=":$disp"
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$disp" ] && break; sleep 0.1; done

# Keep one wineserver alive for the run so each test starts quickly, and
# start Wine's own services once with their output going nowhere: services
# started by a test would inherit its output pipe and keep CTest waiting on
# it until the time-out.
wineserver -p
timeout 120 wine cmd /c exit >/dev/null 2>&1 </dev/null || true
cleanup() {
  wineserver -k 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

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
