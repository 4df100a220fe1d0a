# Sourced by the scripts that run Windows programs: an Xvfb and a fresh Wine
# prefix (copied from the template) under a folder of the caller's, with the
# environment every Wine run of ours uses. wine_session_end stops both.
# Starts our own Xvfb and exports DISPLAY; Xvfb itself picks a free display
# and names it, so sessions started side by side never race for one.
# Sets xvfb_pid. $1: the log file.
xvfb_start() {
  local log=$1 fifo
  fifo=$(mktemp -u "${TMPDIR:-/tmp}/vl-xvfb.XXXXXX")
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >"$log" 2>&1 </dev/null &
  xvfb_pid=$!
  local disp=""
  read -r -t 30 disp <"$fifo" || true
  rm -f "$fifo"
  if [ -z "$disp" ]; then
    echo "Xvfb did not start (see $log)" >&2
    return 1
  fi
  export DISPLAY=":$disp"
  # Our Xvfb has no X resources, and Xlib then looks for the user's
  # resource files in the home folder again at each lookup of a default,
  # which Wine's X11 driver makes for every font it selects into a device
  # context: an empty resource file of the display's own is read once and
  # kept.
  export XENVIRONMENT="${log%.log}.Xresources"
  : >"$XENVIRONMENT"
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

# The DLLs a session leaves out: Mono and Gecko (never installed; the
# program detects the missing HTML engine), and the HID and USB bus drivers.
# Those run in a driver host process of every session, which polls in a loop
# for the whole session (about 200 CPU-s of a Windows test run of 280 s on
# eight processors); the programs use no joystick, raw input or USB device,
# and SendInput does not go through them.
wine_session_overrides="mscoree,mshtml=;winebus.sys,wineusb.sys=d"

# wine_session_make DIR: a session in the empty folder DIR: a copy of the
# template prefix whose user folders (Desktop, Documents, ...) point into
# DIR/home rather than at the home folder of whoever made the template, a
# null ALSA device, an Xvfb of its own and the prefix's wineserver started.
# Exports WINEPREFIX, DISPLAY and the Wine environment.
wine_session_make() {
  local dir=$1 link
  cp -a "$top/.deps/wineprefix" "$dir/prefix" || return 1
  mkdir -p "$dir/home"
  for link in "$dir"/prefix/drive_c/users/*/*; do
    if [ -L "$link" ]; then
      rm -f "$link"
      ln -s "$dir/home" "$link"
    fi
  done
  export WINEPREFIX="$dir/prefix"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="$wine_session_overrides"
  unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY
  # Wine's sound goes to a null ALSA device.
  printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' > "$dir/asound.conf"
  export ALSA_CONFIG_PATH="$dir/asound.conf"

  # Xvfb runs no window manager, and Wine waits up to two seconds for one
  # to take note of each managed top-level window it hides (every dialog
  # closed, every window minimised or sent to the tray): the session's
  # windows are left unmanaged, as Wine's X11 driver offers for a display
  # without one. The value is written before the prefix's server starts.
  printf '\n[Software\\\\Wine\\\\X11 Driver]\n"Managed"="N"\n' >>"$dir/prefix/user.reg"
  xvfb_start "$dir/xvfb.log" || return 1
  wine_session_xvfb=$xvfb_pid
  wineserver -p >/dev/null 2>&1 </dev/null
}

# wine_session_begin DIR: a session for a script that runs several
# programs in it one after another (benchmarks, the library filler); Wine's
# services start once here, with their output going nowhere.
wine_session_begin() {
  local dir=$1
  rm -rf "$dir"
  mkdir -p "$dir"
  wine_session_make "$dir" || return 1
  timeout 120 wine cmd /c exit >/dev/null 2>&1 </dev/null || true
}

# wine_session_slot DIR: the session kept in DIR for the tests that CTest
# runs one after another in one of its slots (see scripts/run-tests.sh):
# made and warmed up by the slot's first test, entered by the others. Only
# one test at a time runs in a slot, so it never races with itself.
wine_session_slot() {
  local dir=$1
  if [ ! -f "$dir/env" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    wine_session_make "$dir" || return 1
    timeout 120 wine cmd /c exit >/dev/null 2>&1 </dev/null || true
    printf 'export WINEPREFIX=%q DISPLAY=%q XENVIRONMENT=%q ALSA_CONFIG_PATH=%q\nwine_session_xvfb=%q\n' \
      "$WINEPREFIX" "$DISPLAY" "$XENVIRONMENT" "$ALSA_CONFIG_PATH" "$wine_session_xvfb" >"$dir/env"
  fi
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="$wine_session_overrides"
  unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY
  . "$dir/env"
}

# wine_session_end_all ROOT: ends every slot session under ROOT.
wine_session_end_all() {
  local env
  for env in "$1"/slot-*/env; do
    [ -f "$env" ] || continue
    ( . "$env"; wine_session_end )
  done
}

wine_session_end() {
  wineserver -k 2>/dev/null || true
  kill "${wine_session_xvfb:-}" 2>/dev/null || true
}
