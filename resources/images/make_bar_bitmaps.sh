#!/usr/bin/env bash
# Draws the order and move bars' button pictures listed in BarBitmaps.txt
# (beside this script) into the folder given as the only argument: a rounded
# face of the listed colour with its label, on magenta, the buttons'
# transparent colour.
set -euo pipefail
out=${1:?usage: make_bar_bitmaps.sh <output folder>}
list=$(dirname "$0")/BarBitmaps.txt
convert=${CONVERT:-convert-im6.q16}
# A label beyond ASCII (the Chinese ones) takes the CJK font the set-up
# installs.
cjk_font=${CJK_FONT:-/usr/share/fonts/truetype/wqy/wqy-microhei.ttc}
mkdir -p "$out"
grep -v '^#' "$list" | while read -r file face label; do
  [ -n "$file" ] || continue
  font=DejaVu-Sans
  if LC_ALL=C grep -q '[^ -~]' <<<"$label"; then
    if [ -f "$cjk_font" ]; then font=$cjk_font; else echo "make_bar_bitmaps.sh: no CJK font at $cjk_font for $file" >&2; fi
  fi
  # The face without smoothing: a smoothed edge pixel would mix with the
  # magenta and show as a purple seam round the button; the label, inside
  # the face, is smoothed.
  "$convert" -size 64x26 xc:'#ff00ff' \
    +antialias -fill "$face" -stroke '#5b7fae' -draw "roundrectangle 1,1 62,24 5,5" -stroke none \
    -antialias -fill black -font "$font" -pointsize 11 -gravity center -annotate +0+0 "$label" \
    -type TrueColor "BMP3:$out/$file"
done
