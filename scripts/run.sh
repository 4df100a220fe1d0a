#!/usr/bin/env bash
# Starts Vellumar under Wine on the user's Wine prefix, so the library stays
# between runs. Without a display it starts Xvfb, lets the program run for a
# while, saves a screenshot to build/screenshot.png and ends the program.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
exe="${VL_EXE:-$top/build/win/bin/Vellumar.exe}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY
prefix=${WINEPREFIX:-$HOME/.wine}
export WINEPREFIX="$prefix"
if [ ! -d "$prefix" ]; then
  echo "Making the Wine prefix $prefix (first run only)..."
  cp -a "$top/.deps/wineprefix" "$prefix"
fi
# A prefix made before the fonts were set up (or by Wine itself) gets them
# once: the title bars' symbol font and system fonts that Chinese shows in.
. "$top/scripts/wine-fonts.sh"
fonts_stamp="$prefix/.vellumar-fonts"
if [ "$(cat "$fonts_stamp" 2>/dev/null)" != "$wine_fonts_version" ]; then
  wine_prefix_fonts "$prefix" && echo "$wine_fonts_version" >"$fonts_stamp"
fi

# Sound goes to a null ALSA device unless the user has set one up.
if [ -z "${ALSA_CONFIG_PATH:-}" ] && [ ! -e /dev/snd/seq ]; then
  mkdir -p "$top/build"
  printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' > "$top/build/asound-null.conf"
  export ALSA_CONFIG_PATH="$top/build/asound-null.conf"
fi

# The program registers itself once per prefix, as its installer would: the
# codec, the video effects, the screen saver and the hand-off entries. A new
# registration version (raise it when the registration enters something new)
# registers again.
registration_version=1
register_once() {
  local stamp="$prefix/.vellumar-registered"
  [ "$(cat "$stamp" 2>/dev/null)" = "$registration_version:$exe" ] && return 0
  if wine "$exe" /register >"$top/build/register.log" 2>&1; then
    echo "$registration_version:$exe" >"$stamp"
  else
    echo "Registering Vellumar in $prefix failed (see $top/build/register.log); going on without it"
  fi
}

# Wine leaves a managed window to the window manager, and at each hide of a
# top-level window (every dialog closed) it waits up to two seconds for one
# to take note, the window's picture still on the screen and taking the
# clicks, which are then dropped. Where no window manager runs (our own
# Xvfb, or a bare one the user named) Wine manages the program's windows
# itself for the run: the main window really fills the screen, and a click
# right after a dialog closes reaches what is under it.
x11key='HKCU\Software\Wine\AppDefaults\Vellumar.exe\X11 Driver'
wine_manages_windows() { wine reg add "$x11key" /v Managed /d N /f >/dev/null 2>&1 || true; }
window_manager_manages_windows() { wine reg delete "$x11key" /f >/dev/null 2>&1 || true; }

mkdir -p "$top/build"
if [ -n "${DISPLAY:-}" ]; then
  register_once
  python3 "$top/scripts/window-manager.py" 2>/dev/null
  if [ $? -ne 1 ]; then
    # A window manager runs (or the display could not be asked): a run
    # without one that was cut short may have left its setting behind.
    if grep -qF 'AppDefaults\\Vellumar.exe\\X11 Driver' "$prefix/user.reg" 2>/dev/null; then
      window_manager_manages_windows
    fi
    exec wine "$exe" "$@"
  fi
  wine_manages_windows
  wine "$exe" "$@" &
  wine_pid=$!
  # Ending this script ends the program too, and the setting goes back.
  trap 'kill "$wine_pid" 2>/dev/null' INT TERM HUP
  status=0
  while kill -0 "$wine_pid" 2>/dev/null; do
    wait "$wine_pid"
    status=$?
  done
  window_manager_manages_windows
  exit "$status"
fi

seconds=${VL_RUN_SECONDS:-20}
. "$top/scripts/wine-session.sh"
mkdir -p "$top/build"
xvfb_start "$top/build/xvfb-run.log" || exit 1
# A wineserver that already serves the prefix belongs to the user's other
# programs: this run leaves it alone and ends only its own program.
server_was_running=false
if wineserver_running "$prefix"; then server_was_running=true; fi

# No window manager runs on our Xvfb.
wine_manages_windows
register_once

echo "No display: running Vellumar under Xvfb $DISPLAY for ${seconds}s..."
wine "$exe" "$@" >"$top/build/run.log" 2>&1 &
wine_pid=$!
disown "$wine_pid"
sleep "$seconds"
shot="$top/build/screenshot.png"
if xwd -root -silent -display "$DISPLAY" | convert-im6.q16 xwd:- "$shot" 2>/dev/null; then
  echo "Screenshot saved to $shot"
else
  echo "Could not take a screenshot"
fi
# The program ends the way a user closes it, then for good if it must.
for _ in $(seq 50); do kill -0 "$wine_pid" 2>/dev/null || break; kill "$wine_pid" 2>/dev/null; sleep 0.1; done
kill -9 "$wine_pid" 2>/dev/null || true
window_manager_manages_windows
if ! $server_was_running; then
  wineserver -k 2>/dev/null || true
fi
kill "$xvfb_pid" 2>/dev/null || true
echo "Program output: $top/build/run.log"
