# Sourced by the set-up and by run.sh: what a Wine prefix needs of fonts.
#
# wine_prefix_fonts PREFIX
#  - Wine draws the title bars' buttons and the check marks with its
#    symbol font, Marlett; Debian's Wine does not look into its own font
#    folder (fonts-wine), so without a copy in the prefix those buttons show
#    the letters "0 2 r".
#  - The system fonts (title bars, menus, message boxes, icon titles, which
#    the tree and list controls use) are stored with the Western character
#    set. On a Chinese system (code page 936) Wine maps them to SimSun, which
#    is not there, and picks a Western font in its place: every Chinese text
#    shows as boxes. With the default character set Wine takes a font that
#    has the system's script (the CJK font the set-up installs); on a
#    Western system nothing changes.
# Needs the prefix's wineserver to be free to start (or running for it).
wine_fonts_version=1

wine_prefix_fonts() {
  local prefix=$1 fonts=$1/drive_c/windows/Fonts name hex
  local key='HKCU\Control Panel\Desktop\WindowMetrics'
  mkdir -p "$fonts"
  [ -f "$fonts/marlett.ttf" ] || cp /usr/share/wine/fonts/marlett.ttf "$fonts/"
  for name in CaptionFont SmCaptionFont MenuFont StatusFont MessageFont IconFont; do
    hex=$(WINEPREFIX=$prefix WINEDEBUG=-all wine reg query "$key" /v "$name" 2>/dev/null |
      tr -d '\r' | awk -v n="$name" '$1 == n && $2 == "REG_BINARY" { print $3 }')
    # A LOGFONT: the character set is byte 23; 1 is the default set.
    [ ${#hex} -ge 48 ] && [ "${hex:46:2}" != "01" ] || continue
    WINEPREFIX=$prefix WINEDEBUG=-all wine reg add "$key" /v "$name" /t REG_BINARY /d "${hex:0:46}01${hex:48}" /f \
      >/dev/null 2>&1
  done
}
