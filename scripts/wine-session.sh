# Sourced by the scripts that run Windows programs in bulk: one Xvfb and a
# fresh Wine prefix (copied from the template) under the folder $1, with
# the environment every Wine run of ours uses. wine_session_end stops both.
# Starts our own Xvfb and exports DISPLAY; Xvfb itself picks a free display
# and names it, so sessions started side by side never race for one.
# Sets xvfb_pid. $1: the log file.
xvfb_start() {
  local log=$1 fifo
  fifo=$(mktemp -u "${TMPDIR:-/tmp}/vl-xvfb.XXXXXX")
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >"$log" 2>&1 &
  xvfb_pid=$!
  local disp=""
  read -r -t 30 disp <"$fifo" || true
  rm -f "$fifo"
  if [ -z "$disp" ]; then
    echo "Xvfb did not start (see $log)" >&2
    return 1
  fi
  export DISPLAY=":$disp"
}

# True when a wineserver already serves the prefix $1 (its socket is there).
wineserver_running() {
  local dev ino name sock
  read -r dev ino < <(stat -c '%d %i' "$1" 2>/dev/null) || return 1
  name=$(printf 'server-%x-%x' "$dev" "$ino")
  # Wine keeps its server folders under a temporary folder of its own.
  for sock in /tmp/.wine-"$(id -u)"/"$name"/socket /tmp/wine-*/"$name"/socket; do
    [ -S "$sock" ] && return 0
  done
  return 1
}

wine_session_begin() {
  local dir=$1
  rm -rf "$dir"
  mkdir -p "$dir"
  cp -a "$top/.deps/wineprefix" "$dir/prefix"
  export WINEPREFIX="$dir/prefix"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY
  # Wine's sound goes to a null ALSA device.
  printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' > "$dir/asound.conf"
  export ALSA_CONFIG_PATH="$dir/asound.conf"

  xvfb_start "$dir/xvfb.log"
  wine_session_xvfb=$xvfb_pid

  # One wineserver for the whole session so each program starts quickly;
  # Wine's services start once here, with their output going nowhere.
  wineserver -p
  timeout 120 wine cmd /c exit >/dev/null 2>&1 </dev/null || true
}

wine_session_end() {
  wineserver -k 2>/dev/null || true
  kill "${wine_session_xvfb:-}" 2>/dev/null || true
}
