#!/usr/bin/env bash
# The editing engine's render of 60 s of 640x480 (a fade between two clips, a
# grey effect, Motion-JPEG at 25 frames a second) beside ffmpeg running the
# same graph on one thread (two test sources, xfade, hue=s=0, mjpeg), best
# wall time of 3 each, and their ratio.
#   bench/editengine/render_bench.sh NATIVE_BENCH_TIMELINE_RENDER
set -euo pipefail
ours=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
engine_ms=$("$ours" "$work/ours.avi" 3)
best=
for _ in 1 2 3; do
  t0=$(date +%s%N)
  ffmpeg -v error -y -threads 1 -filter_threads 1 -filter_complex_threads 1 \
    -f lavfi -i "testsrc2=s=640x480:r=25:d=30" -f lavfi -i "testsrc2=s=640x480:r=25:d=31" \
    -filter_complex "[0][1]xfade=transition=fade:duration=1:offset=29,hue=s=0,format=yuvj420p" \
    -c:v mjpeg -q:v 4 -an "$work/ffmpeg.avi"
  t1=$(date +%s%N)
  ms=$(( (t1 - t0) / 1000000 ))
  if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
done
echo "timeline render 60 s 640x480 fade+grey to Motion-JPEG: engine ${engine_ms} ms, ffmpeg (1 thread) ${best} ms," \
  "ratio $(python3 -c "print(f'{$engine_ms / $best:.2f}')")"
# The closing table's row (scripts/bench-table.py says the form).
echo "BENCH-ROW|render: 60 s 640x480 timeline, fade and grey, to Motion-JPEG, one thread (native)|$engine_ms|ms|ffmpeg, same graph, one thread|$best|<= 1.5"
