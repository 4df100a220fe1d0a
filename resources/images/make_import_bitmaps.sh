#!/usr/bin/env bash
# Draws the import screens' button pictures listed in ImportBitmaps.txt
# (beside this script) into the folder given as the only argument: a rounded
# face of the listed colour with its label, on magenta, the buttons'
# transparent colour. The face is drawn without smoothing, so no edge pixel
# mixes with the magenta and shows as a coloured seam on the screen.
set -euo pipefail
out=${1:?usage: make_import_bitmaps.sh <output folder>}
list=$(dirname "$0")/ImportBitmaps.txt
convert=${CONVERT:-convert-im6.q16}
mkdir -p "$out"
grep -v '^#' "$list" | while read -r file face label; do
  [ -n "$file" ] || continue
  "$convert" -size 72x26 +antialias xc:'#ff00ff' \
    -fill "$face" -stroke '#5b7fae' -draw "roundrectangle 1,1 70,24 5,5" -stroke none \
    -antialias -fill black -font DejaVu-Sans -pointsize 11 -gravity center -annotate +0+0 "$label" \
    -type TrueColor "BMP3:$out/$file"
done
