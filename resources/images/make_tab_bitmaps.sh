#!/usr/bin/env bash
# Draws the tab strip's bitmaps listed in TabBitmaps.txt (beside this
# script) into the folder given as the only argument: the background and
# margin tiles, the right-hand piece and, per tab, the whole row of tabs with
# that tab raised (the bar draws the current tab's picture over the full
# strip). Files that show the same picture are drawn once and copied.
set -euo pipefail
out=${1:?usage: make_tab_bitmaps.sh <output folder>}
list=$(dirname "$0")/TabBitmaps.txt
convert=${CONVERT:-convert-im6.q16}
font=DejaVu-Sans
mkdir -p "$out"

back_top='#eef3f9'
back_bottom='#c9d7e8'
edge='#5b7fae'
tab_face='#4a7ab5'
tab_text='white'
current_face='#f7fbff'
current_text='#1f3f6b'
captions=("Screen saver" "Local album" "Web album" "Treasures" "Pop stars" "Friends" "Video")

# 24-bit uncompressed bitmaps: what LoadImage reads everywhere.
bmp() { echo "BMP3:$1"; }

# draw <file> <picture> [tab number]
draw() {
  local file=$1 picture=$2 current=${3:-}
  case $picture in
    back) "$convert" -size 8x65 gradient:"$back_top-$back_bottom" -type TrueColor "$(bmp "$file")" ;;
    leftmargin) "$convert" -size 2x65 xc:"$edge" -type TrueColor "$(bmp "$file")" ;;
    topmargin) "$convert" -size 8x2 xc:"$edge" -type TrueColor "$(bmp "$file")" ;;
    bottommargin) "$convert" -size 8x3 xc:"$edge" -type TrueColor "$(bmp "$file")" ;;
    right)
      "$convert" -size 220x60 gradient:"$back_top-$back_bottom" -font "$font-Bold" -pointsize 20 -fill "$edge" \
        -gravity East -annotate +14+0 'Vellumar' -type TrueColor "$(bmp "$file")" ;;
    tab)
      local args=() tab face text
      for tab in 1 2 3 4 5 6 7; do
        if [ "$tab" = "$current" ]; then face=$current_face; text=$current_text; else face=$tab_face; text=$tab_text; fi
        args+=( '(' -size 83x32 xc:"$face" -font "$font" -pointsize 11 -fill "$text" -gravity center
                -annotate 0 "${captions[tab - 1]}" ')' )
        # The 2-pixel gap after each tab shows the background's top colour.
        args+=( '(' -size 2x32 xc:"$back_top" ')' )
      done
      "$convert" "${args[@]}" +append -type TrueColor "$(bmp "$file")" ;;
    *) echo "make_tab_bitmaps.sh: unknown picture '$picture' for $file" >&2; exit 1 ;;
  esac
}

declare -A drawn=()
while read -r file picture current; do
  case $file in ''|'#'*) continue ;; esac
  key="$picture $current"
  if [ -n "${drawn[$key]:-}" ]; then
    cp "${drawn[$key]}" "$out/$file"
  else
    draw "$out/$file" "$picture" "$current"
    drawn[$key]=$out/$file
  fi
done < "$list"
