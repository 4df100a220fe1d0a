#!/usr/bin/env bash
# Draws the tab strip's bitmaps (and the web tabs' login picture) listed in TabBitmaps.txt (beside this
# script) into the folder given as the only argument: the background and
# margin tiles, the right-hand piece with the strip's fixed buttons and, per
# tab, the whole row of tabs with that tab raised and the tab's own button
# under it (the bar draws the current tab's picture over the full strip).
# Files that show the same picture are drawn once and copied. A picture
# whose name ends in "-ch" carries the Chinese captions, drawn with the CJK
# font the set-up installs (without it, the English ones).
set -euo pipefail
out=${1:?usage: make_tab_bitmaps.sh <output folder>}
list=$(dirname "$0")/TabBitmaps.txt
convert=${CONVERT:-convert-im6.q16}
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
cjk_font=${CJK_FONT:-/usr/share/fonts/truetype/wqy/wqy-microhei.ttc}

# The captions of the pictures in each language (the Chinese ones are the
# Chinese language file's words for the same things).
declare -A text_en=(
  [setup]="Soft setup" [help]="Help" [feedback]="Feedback" [preview]="Preview" [import_photos]="Import photos"
  [import_video]="Import video" [web_albums]="Vellumar web albums" [user]="User name" [password]="Password"
  [remember]="Remember me" [login]="Log in" [register]="Register now"
)
declare -A text_ch=(
  [setup]="软件设置" [help]="在线帮助" [feedback]="意见反馈" [preview]="预览" [import_photos]="导入图片"
  [import_video]="导入视频" [web_albums]="Vellumar 网络相册" [user]="用户名" [password]="密码"
  [remember]="记住我" [login]="登录" [register]="立即注册"
)
captions_en=("Screen saver" "Local album" "Web album" "Treasures" "Pop stars" "Friends" "Video")
captions_ch=("墙纸屏保" "本地相册" "网络相册" "珍藏图库" "明星偶像" "网友相册" "视频")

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
  # The language's words and fonts.
  local lang=en font=DejaVu-Sans bold=DejaVu-Sans-Bold
  if [ "${picture%-ch}" != "$picture" ]; then
    picture=${picture%-ch}
    if [ -f "$cjk_font" ]; then
      lang=ch font=$cjk_font bold=$cjk_font
    else
      echo "make_tab_bitmaps.sh: no CJK font at $cjk_font; $file carries the English captions" >&2
    fi
  fi
  local -n words=text_$lang names=captions_$lang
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
      button 6 5 83 22 "${words[setup]}"
      button 89 5 168 22 "${words[help]}"
      "$convert" -size 280x60 gradient:"$back_top-$back_bottom" "${ops[@]}" \
        -fill "$button_face" -stroke "$edge" -draw "roundrectangle 223,2 275,29 4,4" -stroke none \
        -fill "$edge" -draw "polygon 249,6 235,17 263,17" -draw "rectangle 239,17 259,26" \
        -fill "$button_face" -draw "rectangle 246,20 252,26" \
        -fill "$edge" -font DejaVu-Sans-Bold -pointsize 18 -gravity NorthWest -annotate +8+31 'Vellumar' \
        -fill "$link" -font "$font" -pointsize 10 -annotate +198+40 "${words[feedback]}" \
        -draw "line 198,52 250,52" \
        -type TrueColor "$(bmp "$file")" ;;
    tab)
      local args=() tab face text
      for tab in 1 2 3 4 5 6 7; do
        if [ "$tab" = "$current" ]; then face=$current_face; text=$current_text; else face=$tab_face; text=$tab_text; fi
        args+=( '(' -size 83x32 xc:"$face" -font "$font" -pointsize 11 -fill "$text" -gravity center
                -annotate 0 "${names[tab - 1]}" ')' )
        # The 2-pixel gap after each tab shows the background's top colour.
        args+=( '(' -size 2x32 xc:"$back_top" ')' )
      done
      # Under the row of tabs, the band of the background; three tabs carry
      # a button of their own there.
      ops=()
      case $current in
        1) button 2 38 81 55 "${words[preview]}" ;;
        2) button 88 38 165 55 "${words[import_photos]}" ;;
        7) button 513 38 591 57 "${words[import_video]}" ;;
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
        -fill white -font "$bold" -pointsize 16 -gravity NorthWest -annotate +16+11 "${words[web_albums]}" \
        -fill "$button_text" -font "$font" -pointsize 12 -annotate +30+79 "${words[user]}" \
        -annotate +30+112 "${words[password]}" -pointsize 11 -annotate +142+143 "${words[remember]}" \
        -fill "$button_face" -stroke "$edge" -draw "rectangle 120,75 287,97" -draw "rectangle 120,108 287,130" \
        -draw "roundrectangle 302,80 352,154 6,6" -stroke none \
        -fill "$button_text" -font "$bold" -pointsize 12 -annotate +309+110 "${words[login]}" \
        -fill "$link" -font "$font" -pointsize 12 -annotate +272+196 "${words[register]}" -draw "line 272,212 354,212" \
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
