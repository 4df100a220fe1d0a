#!/usr/bin/env bash
# The photo editor's panel actions on a 12-megapixel photo beside
# ImageMagick, in one run. Ours: from the button's click to the picture
# shown again with its undo file written (bench_editor under Wine, best of 3).
# ImageMagick: the same operation with its read of the JPEG and its write of
# the result at our undo files' quality (90), best wall time of 3, once on
# one thread and once on all of them.
#   bench/edit/edit_bench.sh WINDOWS_BENCH_EDITOR_EXE
set -euo pipefail
win=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'PY'
import sys, random
out = sys.argv[1]
W, H = 4000, 3000
random.seed(7)
# Smooth gradients with texture: photo-like entropy, not flat colour.
row_noise = bytes(random.randrange(0, 24) for _ in range(W * 3 + 64))
with open(f"{out}/src.ppm", "wb") as f:
    f.write(b"P6\n%d %d\n255\n" % (W, H))
    for y in range(H):
        off = (y * 7) % 64
        base = bytes(((x * 255 // W + y // 20) % 256) for x in range(W))
        line = bytearray(W * 3)
        line[0::3] = base
        line[1::3] = bytes((b + y * 255 // H) % 256 for b in base)
        line[2::3] = bytes(255 - b for b in base)
        for i in range(0, W * 3):
            line[i] = (line[i] + row_noise[off + i]) & 255
        f.write(line)
PY
cjpeg -quality 92 -outfile "$work/photo.jpg" "$work/src.ppm"
rm "$work/src.ppm"

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
declare -A OURS
crop=
while read -r name ms extra; do
  OURS[$name]=$ms
  [ "$name" = crop ] && crop=$extra
done < <(wine "$win" "$(winepath -w "$work/photo.jpg")" 3 | tr -d '\r')

im() { /usr/bin/convert-im6.q16 -limit memory 2GiB -limit map 4GiB "$@"; }
best() {  # command... -> best wall time of 3 in ms
  local b=
  for _ in 1 2 3; do
    local t0 t1
    t0=$(date +%s%N); "$@" >/dev/null 2>&1; t1=$(date +%s%N)
    local ms=$(( (t1 - t0) / 1000000 ))
    if [ -z "$b" ] || [ "$ms" -lt "$b" ]; then b=$ms; fi
  done
  echo "$b"
}
# The crop keeps the region the tracker placed: its size is what our run
# printed, at the picture's centre-left as the tracker first places it.
declare -A IM
IM[rotate90]="-rotate 90"
IM[mirror]="-flop"
IM[gamma]="-gamma 1.1"
IM[light]="-modulate 110"
IM[contrast]="-brightness-contrast 0x10"
IM[negate]="-negate"
IM[gray]="-colorspace Gray"
IM[crop]="-crop ${crop}+1+1 +repage"

ratio() { python3 -c "print(f'{max($1,0.1)/max($2,0.1):.2f}')"; }
echo "4000x3000 JPEG (quality 92), results written at quality 90; our open of the photo: ${OURS[open]} ms"
printf '%-10s %9s %9s %9s %8s %8s\n' action ours_ms im1_ms imN_ms vs_im1 vs_imN
sum_ours=0 sum_im1=0 actions=0
for op in rotate90 mirror gamma light contrast negate gray crop; do
  # shellcheck disable=SC2086
  t1=$(MAGICK_THREAD_LIMIT=1 best im "$work/photo.jpg" ${IM[$op]} -quality 90 "$work/out.jpg")
  # shellcheck disable=SC2086
  tn=$(best im "$work/photo.jpg" ${IM[$op]} -quality 90 "$work/out.jpg")
  ours=${OURS[$op]:-}
  if [ -z "$ours" ]; then
    printf '%-10s %9s %9s %9s\n' "$op" "failed" "$t1" "$tn"
    continue
  fi
  printf '%-10s %9s %9s %9s %8s %8s\n' "$op" "$ours" "$t1" "$tn" "$(ratio "$ours" "$t1")" "$(ratio "$ours" "$tn")"
  sum_ours=$(python3 -c "print($sum_ours + $ours)"); sum_im1=$((sum_im1 + t1)); actions=$((actions + 1))
done
# The closing table's row (scripts/bench-table.py says the form): the
# actions that ran, summed.
echo "BENCH-ROW|editor actions: $actions of rotate, mirror, gamma, light, contrast, negate, grey, crop on a 12 MP JPEG, click to shown with undo file (Wine)|$sum_ours|ms|ImageMagick, read+op+write, one thread|$sum_im1|-"
