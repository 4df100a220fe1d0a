# Sourced by the scripts that run a test program on a Chinese system: Wine
# under the zh_CN.UTF-8 locale (code page 936) in a prefix and on a display
# of the run's own, with the fonts the set-up gives the prefixes.
. "$(dirname "${BASH_SOURCE[0]}")/wine-session.sh"
. "$(dirname "${BASH_SOURCE[0]}")/wine-fonts.sh"

# chinese_session_begin DIR: checks the locale and a CJK font, then begins
# the session in DIR; the session ends, and DIR goes, when the script exits.
chinese_session_begin() {
  chinese_session_dir=$1
  if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
    echo "the zh_CN.UTF-8 locale is missing: run scripts/setup.sh" >&2
    return 1
  fi
  if ! fc-list :lang=zh family | grep -q .; then
    echo "no CJK font is installed: run scripts/setup.sh" >&2
    return 1
  fi
  export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
  wine_session_begin "$chinese_session_dir" || return 1
  trap 'wine_session_end; rm -rf "$chinese_session_dir"' EXIT
  # A template prefix made before the fonts were set up gets them here.
  wine_prefix_fonts "$WINEPREFIX"
}
