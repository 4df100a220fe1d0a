# Sourced by the scripts that run Windows programs in bulk: one Xvfb and a
# fresh Wine prefix (copied from the template) under the folder $1, with
# the environment every Wine run of ours uses. wine_session_end stops both.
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

  # Our own Xvfb on a free display number.
  local disp=99
  while [ -e "/tmp/.X11-unix/X$disp" ] || [ -e "/tmp/.X$disp-lock" ]; do disp=$((disp + 1)); done
  Xvfb ":$disp" -screen 0 1280x1024x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
  wine_session_xvfb=$!
  export DISPLAY=":$disp"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$disp" ] && break; sleep 0.1; done

  # One wineserver for the whole session so each program starts quickly;
  # Wine's services start once here, with their output going nowhere.
  wineserver -p
  timeout 120 wine cmd /c exit >/dev/null 2>&1 </dev/null || true
}

wine_session_end() {
  wineserver -k 2>/dev/null || true
  kill "${wine_session_xvfb:-}" 2>/dev/null || true
}
