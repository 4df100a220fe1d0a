#!/usr/bin/env bash
# Draws the photo-edit panels' button pictures listed in EditBitmaps.txt
# (beside this script, or the list given second) into the folder given first: a rounded
# face of the listed colour with its label, on magenta, the buttons'
# transparent colour.
set -euo pipefail
out=${1:?usage: make_edit_bitmaps.sh <output folder>}
list=${2:-$(dirname "$0")/EditBitmaps.txt}
convert=${CONVERT:-convert-im6.q16}
mkdir -p "$out"
grep -v '^#' "$list" | while read -r file face label; do
  [ -n "$file" ] || continue
  text=black
  [ "$face" = "#505a6e" ] && text=white
  "$convert" -size 40x34 xc:'#ff00ff' \
    -fill "$face" -stroke '#5b7fae' -draw "roundrectangle 1,1 38,32 5,5" -stroke none \
    -fill "$text" -font DejaVu-Sans -pointsize 10 -gravity center -annotate +0+0 "$label" \
    -type TrueColor "BMP3:$out/$file"
done
