#!/usr/bin/env bash
# GIF (256 colours), BMP 24-bit and TGA RLE: our decode and encode beside
# ImageMagick's on the same 4000 x 3000 files, in one run, one thread each.
#   bench/imagecodecs/codec_bench.sh BENCH_EXE
# ImageMagick's decode is "convert FILE null:"; its encode is the write of
# the decoded picture from its own pixel cache (MPC), less nothing: reading
# an MPC file maps it.
set -euo pipefail
bench=$1
export MAGICK_THREAD_LIMIT=1
IM="/usr/bin/convert-im6.q16 -limit memory 2GiB -limit map 4GiB -limit thread 1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/src.ppm" <<'PY'
import sys, random
W, H = 4000, 3000
random.seed(7)
noise = bytes(random.randrange(0, 24) for _ in range(W * 3 + 64))
with open(sys.argv[1], "wb") as f:
    f.write(b"P6\n%d %d\n255\n" % (W, H))
    for y in range(H):
        off = (y * 7) % 64
        base = bytes(((x * 255 // W + y // 20) % 256) for x in range(W))
        line = bytearray(W * 3)
        line[0::3] = base
        line[1::3] = bytes((b + y * 255 // H) % 256 for b in base)
        line[2::3] = bytes(255 - b for b in base)
        # Flat bands every 64 rows give the run-length coders something to do.
        if (y // 64) % 2 == 0:
            for i in range(W * 3):
                line[i] = (line[i] + noise[off + i]) & 255
        f.write(line)
PY
$IM "$work/src.ppm" -colors 256 "$work/pic.gif"
$IM "$work/src.ppm" -type truecolor "BMP3:$work/pic.bmp"
$IM "$work/src.ppm" -type truecolor -compress RLE "$work/pic.tga"
for f in gif bmp tga; do $IM "$work/pic.$f" "$work/pic_$f.mpc"; done

best_of_3() {  # command... -> best wall time in ms
  local best=
  for _ in 1 2 3; do
    local t0 t1
    t0=$(date +%s%N); "$@" >/dev/null 2>&1; t1=$(date +%s%N)
    local ms=$(( (t1 - t0) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

printf "%-22s %10s %10s %10s %10s %8s %8s\n" "4000x3000" "our dec" "IM dec" "our enc" "IM enc" "dec x" "enc x"
sum_od=0 sum_id=0 sum_oe=0 sum_ie=0
for spec in "gif:2:GIF" "bmp:1:BMP3" "tga:5:TGA"; do
  IFS=: read ext id imfmt <<< "$spec"
  read -r our_dec our_enc _ _ bpp < <("$bench" "$work/pic.$ext" "$id" "$work/our.$ext" 3)
  im_dec=$(best_of_3 $IM "$work/pic.$ext" null:)
  if [ "$ext" = tga ]; then
    im_enc=$(best_of_3 $IM "$work/pic_$ext.mpc" -compress RLE "$imfmt:$work/im.$ext")
  else
    im_enc=$(best_of_3 $IM "$work/pic_$ext.mpc" "$imfmt:$work/im.$ext")
  fi
  printf "%-22s %10s %10s %10s %10s %8s %8s\n" "$ext ($bpp-bit)" "$our_dec" "$im_dec" "$our_enc" "$im_enc" \
    "$(python3 -c "print('%.2f' % ($our_dec / max($im_dec, 1)))")" \
    "$(python3 -c "print('%.2f' % ($our_enc / max($im_enc, 1)))")"
  sum_od=$(python3 -c "print($sum_od + $our_dec)"); sum_id=$((sum_id + im_dec))
  sum_oe=$(python3 -c "print($sum_oe + $our_enc)"); sum_ie=$((sum_ie + im_enc))
done
# The closing table's rows (scripts/bench-table.py says the form).
echo "BENCH-ROW|codecs: decode GIF, BMP and TGA of 4000x3000|$sum_od|ms|ImageMagick|$sum_id|-"
echo "BENCH-ROW|codecs: encode GIF, BMP and TGA of 4000x3000|$sum_oe|ms|ImageMagick|$sum_ie|-"
echo "times in ms, best of 3; x = ours / ImageMagick (below 1.0 is faster)"
ls -l "$work"/pic.* "$work"/our.* | awk '{print $5, $9}' | sed "s#$work/##"
