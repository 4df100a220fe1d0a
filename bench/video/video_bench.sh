#!/usr/bin/env bash
# A 60-second 640x480 clip at 25 frames a second compressed to Motion-JPEG
# AVI by our compressor (the frame coder and AVI writer of the compression
# run, native) beside ffmpeg -c:v mjpeg -threads 1, on the same frames (12
# seconds of made frames, looped five times by both).
# Equal quality is measured, not assumed: ffmpeg runs at each -q:v from 2 to
# 8, and each output's PSNR against the source is taken twice, over all
# three components (Y, Cb and Cr at full resolution, their mean squared
# error averaged) and over brightness alone. ffmpeg's size at our PSNR is
# read off its curve (log size linear in PSNR between the two -q:v around
# ours), once for each measure. Its time is that of the -q:v whose
# three-component PSNR is nearest ours; best wall time of 3.
#   bench/video/video_bench.sh NATIVE_BENCH_VIDEO_COMPRESS [QUALITY]
set -euo pipefail
ours=$1
quality=${2:-85}
command -v ffmpeg >/dev/null || { echo "ffmpeg is not installed"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
W=640 H=480 FPS=25 FRAMES=300 LOOPS=5
"$ours" make "$work/frames.raw" $W $H $FRAMES
raw=(-f rawvideo -pix_fmt bgr24 -s ${W}x${H} -r $FPS)

best() { sort -n | head -1; }
psnr() {  # "Y ALL": the PSNRs of an AVI against the looped source
  ffmpeg -hide_banner -nostats -i "$1" -stream_loop $((LOOPS - 1)) "${raw[@]}" -i "$work/frames.raw" \
    -lavfi "[0:v]format=yuv444p[a];[1:v]format=yuv444p[b];[a][b]psnr" -f null - 2>&1 |
    sed -n 's/.* y:\([0-9.]*\) .* average:\([0-9.]*\) .*/\1 \2/p' | tail -1
}

"$ours" ours "$work/frames.raw" $W $H $LOOPS $FPS "$quality" "$work/ours.avi" >/dev/null
echo "ours $quality 0 $(stat -c %s "$work/ours.avi") $(psnr "$work/ours.avi")" > "$work/points"
for q in 2 3 4 5 6 7 8; do
  ffmpeg -hide_banner -loglevel error -y -stream_loop $((LOOPS - 1)) "${raw[@]}" -i "$work/frames.raw" \
    -c:v mjpeg -q:v $q -threads 1 "$work/ff$q.avi"
  echo "ff $q 0 $(stat -c %s "$work/ff$q.avi") $(psnr "$work/ff$q.avi")" >> "$work/points"
  rm -f "$work/ff$q.avi"
done
chosen_q=$(python3 - "$work/points" <<'PY'
import sys
rows = [l.split() for l in open(sys.argv[1])]
ours = float(rows[0][5])
print(min(rows[1:], key=lambda r: abs(float(r[5]) - ours))[1])
PY
)
# Timed in turns, ours then ffmpeg, so a machine busy with other work
# weighs on both alike; best wall time of three each.
: > "$work/times"
for run in 1 2 3; do
  echo "ours $("$ours" ours "$work/frames.raw" $W $H $LOOPS $FPS "$quality" "$work/ours.avi" | cut -d' ' -f1)" >> "$work/times"
  s=$(date +%s.%N)
  ffmpeg -hide_banner -loglevel error -y -stream_loop $((LOOPS - 1)) "${raw[@]}" -i "$work/frames.raw" \
    -c:v mjpeg -q:v "$chosen_q" -threads 1 "$work/ff.avi"
  e=$(date +%s.%N)
  echo "ff $(python3 -c "print(f'{$e - $s:.3f}')")" >> "$work/times"
done
ours_time=$(sed -n 's/^ours //p' "$work/times" | best)
ff_time=$(sed -n 's/^ff //p' "$work/times" | best)
python3 - "$work/points" "$ff_time" "$chosen_q" "$ours_time" <<'PY'
import math, sys
rows = [l.split() for l in open(sys.argv[1])]
ff_time, chosen = float(sys.argv[2]), sys.argv[3]
_, quality, ot, osz, oy, oall = rows[0]
ot = sys.argv[4]
ot, osz, oy, oall = float(ot), int(osz), float(oy), float(oall)
ff = [(int(r[1]), int(r[3]), float(r[4]), float(r[5])) for r in rows[1:]]
print(f"ours (quality {quality}): {ot:7.3f} s  {osz / 1e6:7.2f} MB  PSNR Y {oy:.2f} dB, all three {oall:.2f} dB")
for q, size, y, a in ff:
    print(f"ffmpeg -q:v {q}:         {size / 1e6:7.2f} MB  PSNR Y {y:.2f} dB, all three {a:.2f} dB")
def size_at(target, index):
    pts = sorted(ff, key=lambda p: p[index])
    for lo, hi in zip(pts, pts[1:]):
        if lo[index] <= target <= hi[index]:
            t = (target - lo[index]) / (hi[index] - lo[index])
            return math.exp(math.log(lo[1]) * (1 - t) + math.log(hi[1]) * t)
    return None
for name, index, ours_psnr in (("all three components", 3, oall), ("brightness", 2, oy)):
    s = size_at(ours_psnr, index)
    ratio = "outside ffmpeg's -q:v 2..8" if s is None else f"{osz / s:.2f}"
    print(f"size ratio ours/ffmpeg at equal PSNR over {name}: {ratio}")
print(f"ffmpeg -q:v {chosen} (nearest PSNR over all three), 1 thread: {ff_time:.3f} s; "
      f"time ratio ours/ffmpeg: {ot / ff_time:.2f}")
# The closing table's row (scripts/bench-table.py says the form).
print(f"BENCH-ROW|Motion-JPEG compress: 60 s 640x480 clip at quality {quality}, one thread (native)|{ot:.3f}|s|"
      f"ffmpeg -q:v {chosen}, one thread|{ff_time:.3f}|-")
PY
