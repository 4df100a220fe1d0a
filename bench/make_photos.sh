#!/usr/bin/env bash
# Makes COUNT 12-megapixel test photos (4000x3000 JPEGs of quality 90,
# IMG_0000.jpg on) in STORE, for the benchmarks that read camera-sized
# photos. A photo already there is kept, so a second run costs nothing.
#   bench/make_photos.sh STORE COUNT
# Varied content: four 4000x3000 scenes (plasma, noise, gradients), each
# photo one of them shifted, tinted, turned and marked with a rectangle of
# its own, so that no two encode alike. Made with ImageMagick on four
# workers.
set -euo pipefail
store=$1
count=$2
mkdir -p "$store/base"
for b in 0 1 2 3; do
  [ -f "$store/base/$b.mpc" ] && continue
  case $b in
    0) convert -size 1000x750 plasma:fractal -resize 4000x3000! "$store/base/0.mpc" ;;
    1) convert -size 4000x3000 gradient:navy-orange -attenuate 0.6 +noise Gaussian "$store/base/1.mpc" ;;
    2) convert -size 1000x750 plasma:green-blue -blur 0x2 -resize 4000x3000! "$store/base/2.mpc" ;;
    3) convert -size 4000x3000 radial-gradient:white-darkred -attenuate 0.3 +noise Poisson "$store/base/3.mpc" ;;
  esac
done
seq 0 $((count - 1)) | xargs -P 4 -I{} sh -c '
  i={}; b=$((i % 4)); out="'"$store"'/IMG_$(printf %04d $i).jpg"
  [ -s "$out" ] && exit 0
  x=$((200 + i * 131 % 3200)); y=$((200 + i * 71 % 2400))
  convert "'"$store"'/base/$b.mpc" -roll +$((i * 97 % 4000))+$((i * 61 % 3000)) \
    -modulate 100,$((80 + i % 40)),$((i * 7 % 200)) -rotate $((i % 2 * 180)) \
    -fill "rgb($((i * 37 % 256)),$((i * 91 % 256)),$((i * 53 % 256)))" \
    -draw "rectangle $x,$y $((x + 300 + i % 5 * 60)),$((y + 200 + i % 3 * 80))" \
    -quality 90 "jpg:$out.part" && mv "$out.part" "$out"'
