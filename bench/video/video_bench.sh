#!/usr/bin/env bash
# A 60-second 640x480 clip at 25 frames a second compressed to Motion-JPEG
# AVI by our compressor (the frame coder and AVI writer of the compression
# run, native) beside ffmpeg -c:v mjpeg -threads 1, on the same frames (12
# seconds of made frames, looped five times by both). Equal quality: ffmpeg
# runs at each -q:v from 2 to 8 and the one whose brightness PSNR against
# the source is nearest ours is compared (both subsample colour alike, so
# the colour planes' loss is the same floor for both). Prints both times, sizes and PSNRs and the
# ratios (ours / ffmpeg); best wall time of 3.
#   bench/video/video_bench.sh NATIVE_BENCH_VIDEO_COMPRESS
set -euo pipefail
ours=$1
command -v ffmpeg >/dev/null || { echo "ffmpeg is not installed"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
W=640 H=480 FPS=25 FRAMES=300 LOOPS=5
"$ours" make "$work/frames.raw" $W $H $FRAMES
raw=(-f rawvideo -pix_fmt bgr24 -s ${W}x${H} -r $FPS)

best() { sort -n | head -1; }
psnr() {  # the brightness PSNR of an AVI against the looped source
  ffmpeg -hide_banner -nostats -i "$1" -stream_loop $((LOOPS - 1)) "${raw[@]}" -i "$work/frames.raw" \
    -lavfi "[0:v]format=yuv444p[a];[1:v]format=yuv444p[b];[a][b]psnr" -f null - 2>&1 |
    sed -n 's/.* y:\([0-9.]*\).*/\1/p' | tail -1
}

ours_time=$(for run in 1 2 3; do "$ours" ours "$work/frames.raw" $W $H $LOOPS $FPS 85 "$work/ours.avi" | cut -d' ' -f1; done | best)
ours_size=$(stat -c %s "$work/ours.avi")
ours_psnr=$(psnr "$work/ours.avi")

chosen_q= chosen_psnr= gap=
for q in 2 3 4 5 6 7 8; do
  ffmpeg -hide_banner -loglevel error -y -stream_loop $((LOOPS - 1)) "${raw[@]}" -i "$work/frames.raw" \
    -c:v mjpeg -q:v $q -threads 1 "$work/ff$q.avi"
  p=$(psnr "$work/ff$q.avi")
  d=$(python3 -c "print(abs($p - $ours_psnr))")
  if [ -z "$gap" ] || python3 -c "import sys; sys.exit(0 if $d < $gap else 1)"; then
    chosen_q=$q chosen_psnr=$p gap=$d
  fi
done
ff_time=$(for run in 1 2 3; do
  s=$(date +%s.%N)
  ffmpeg -hide_banner -loglevel error -y -stream_loop $((LOOPS - 1)) "${raw[@]}" -i "$work/frames.raw" \
    -c:v mjpeg -q:v $chosen_q -threads 1 "$work/ff.avi"
  e=$(date +%s.%N)
  python3 -c "print(f'{$e - $s:.3f}')"
done | best)
ff_size=$(stat -c %s "$work/ff.avi")
python3 - "$ours_time" "$ours_size" "$ours_psnr" "$ff_time" "$ff_size" "$chosen_psnr" "$chosen_q" <<'PY'
import sys
ot, osz, op, ft, fsz, fp, q = sys.argv[1:]
ot, osz, op, ft, fsz, fp = float(ot), int(osz), float(op), float(ft), int(fsz), float(fp)
print(f"ours (quality 85):     {ot:7.3f} s  {osz / 1e6:8.2f} MB  brightness PSNR {op:.2f} dB")
print(f"ffmpeg (-q:v {q}, 1 thread): {ft:7.3f} s  {fsz / 1e6:8.2f} MB  brightness PSNR {fp:.2f} dB")
print(f"time ratio ours/ffmpeg: {ot / ft:.2f}  size ratio ours/ffmpeg: {osz / fsz:.2f}")
PY
