#!/usr/bin/env bash
# Draws the tab strip's bitmaps (and the web tabs' login picture) listed in TabBitmaps.txt (beside this
# script) into the folder given as the only argument: the background and
# margin tiles, the right-hand piece with the strip's fixed buttons and, per
# tab, the whole row of tabs with that tab raised and the tab's own button
# under it (the bar draws the current tab's picture over the full strip).
# Files that show the same picture are drawn once and copied.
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
button_face='#fdfdfd'
button_text='#1f3f6b'
link='#1a4fa0'
captions=("Screen saver" "Local album" "Web album" "Treasures" "Pop stars" "Friends" "Video")

# 24-bit uncompressed bitmaps: what LoadImage reads everywhere.
bmp() { echo "BMP3:$1"; }

# Appends to ops the drawing of a flat button: a rounded face with its
# caption, over x0,y0-x1,y1 (inclusive).
button() { # x0 y0 x1 y1 caption
  ops+=( -fill "$button_face" -stroke "$edge" -draw "roundrectangle $1,$2 $3,$4 3,3" -stroke none
         -fill "$button_text" -font "$font" -pointsize 10 -gravity NorthWest
         -annotate "+$(( $1 + 6 ))+$(( $2 + ($4 - $2 - 12) / 2 ))" "$5" )
}

# draw <file> <picture> [tab number]
draw() {
  local file=$1 picture=$2 current=${3:-}
  case $picture in
    back) "$convert" -size 8x65 gradient:"$back_top-$back_bottom" -type TrueColor "$(bmp "$file")" ;;
    leftmargin) "$convert" -size 2x65 xc:"$edge" -type TrueColor "$(bmp "$file")" ;;
    topmargin) "$convert" -size 8x2 xc:"$edge" -type TrueColor "$(bmp "$file")" ;;
    bottommargin) "$convert" -size 8x3 xc:"$edge" -type TrueColor "$(bmp "$file")" ;;
    right)
      # The fixed hot areas: the bar places this piece at its right edge, 2
      # pixels down, so an area at (R - a, y) stands at (280 - a, y - 2)
      # here: settings, help, the home page and feedback.
      ops=()
      button 6 5 83 22 'Soft setup'
      button 89 5 168 22 'Help'
      "$convert" -size 280x60 gradient:"$back_top-$back_bottom" "${ops[@]}" \
        -fill "$button_face" -stroke "$edge" -draw "roundrectangle 223,2 275,29 4,4" -stroke none \
        -fill "$edge" -draw "polygon 249,6 235,17 263,17" -draw "rectangle 239,17 259,26" \
        -fill "$button_face" -draw "rectangle 246,20 252,26" \
        -fill "$edge" -font "$font-Bold" -pointsize 18 -gravity NorthWest -annotate +8+31 'Vellumar' \
        -fill "$link" -font "$font" -pointsize 10 -annotate +198+40 'Feedback' \
        -draw "line 198,52 250,52" \
        -type TrueColor "$(bmp "$file")" ;;
    tab)
      local args=() tab face text
      for tab in 1 2 3 4 5 6 7; do
        if [ "$tab" = "$current" ]; then face=$current_face; text=$current_text; else face=$tab_face; text=$tab_text; fi
        args+=( '(' -size 83x32 xc:"$face" -font "$font" -pointsize 11 -fill "$text" -gravity center
                -annotate 0 "${captions[tab - 1]}" ')' )
        # The 2-pixel gap after each tab shows the background's top colour.
        args+=( '(' -size 2x32 xc:"$back_top" ')' )
      done
      # Under the row of tabs, the band of the background; three tabs carry
      # a button of their own there.
      ops=()
      case $current in
        1) button 2 38 81 55 'Preview' ;;
        2) button 88 38 165 55 'Import photos' ;;
        7) button 513 38 591 57 'Import video' ;;
      esac
      "$convert" -size 595x65 gradient:"$back_top-$back_bottom" -crop 595x60+0+0 +repage \
        '(' "${args[@]}" +append ')' -gravity NorthWest -composite "${ops[@]}" \
        -type TrueColor "$(bmp "$file")" ;;
    login)
      # The web tabs' login picture, 402 x 240: the view lays the fields
      # over it at (121,76) and (121,109), 165 x 20, the remember-me box at
      # (124,144); the log-in area is (302,80) 51 x 75 and the register
      # area (265,190) 110 x 27.
      "$convert" -size 402x240 gradient:"$back_top-$back_bottom" \
        -fill none -stroke "$edge" -draw "roundrectangle 1,1 400,238 8,8" -stroke none \
        -fill "$edge" -draw "rectangle 2,2 399,42" \
        -fill white -font "$font-Bold" -pointsize 16 -gravity NorthWest -annotate +16+11 'Vellumar web albums' \
        -fill "$button_text" -font "$font" -pointsize 12 -annotate +30+79 'User name' -annotate +30+112 'Password' \
        -pointsize 11 -annotate +142+143 'Remember me' \
        -fill "$button_face" -stroke "$edge" -draw "rectangle 120,75 287,97" -draw "rectangle 120,108 287,130" \
        -draw "roundrectangle 302,80 352,154 6,6" -stroke none \
        -fill "$button_text" -font "$font-Bold" -pointsize 12 -annotate +309+110 'Log in' \
        -fill "$link" -font "$font" -pointsize 12 -annotate +272+196 'Register now' -draw "line 272,212 354,212" \
        -quality 92 "$file" ;;
    tool)
      # The album tool strip's buttons, 52 x 20 each (the strip beside the
      # album list can be as narrow as 56 pixels and stacks up to five of
      # them): the third column is the caption; magenta is the buttons'
      # transparent colour.
      "$convert" -size 52x20 xc:'#ff00ff' -fill "$button_face" -stroke "$edge" \
        -draw "roundrectangle 0,0 51,19 3,3" -stroke none \
        -fill "$button_text" -font "$font" -pointsize 8 -gravity center -annotate 0 "$current" \
        -type TrueColor "$(bmp "$file")" ;;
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
