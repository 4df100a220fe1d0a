#!/usr/bin/env bash
# A 60 s 640x480 MPEG-1 clip (made by ffmpeg) read frame by frame through our
# graph reader under Wine against ffmpeg decoding it on one thread, and
# rendered with a fade and a grey effect to Motion-JPEG through our engine
# against ffmpeg running the same graph on one thread; one run each, ratios.
#   bench/media/media_bench.sh WINDOWS_BENCH_MEDIA.exe
set -euo pipefail
ours=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clip="$work/clip.mpg"
ffmpeg -v error -y -f lavfi -i "testsrc2=s=640x480:r=25:d=60" -f lavfi -i "sine=f=440:r=44100:d=60" \
  -c:v mpeg1video -q:v 4 -c:a mp2 -b:a 128k -muxdelay 0 -muxpreload 0 -f mpeg "$clip"
ms() { echo $(( ($2 - $1) / 1000000 )); }

read -r frames ours_read ours_open < <(wine "$ours" read "Z:${clip//\//\\}" | tr -d '\r')
t0=$(date +%s%N)
ffmpeg -v error -threads 1 -i "$clip" -f null -
t1=$(date +%s%N)
ff_read=$(ms "$t0" "$t1")
echo "read 60 s 640x480 MPEG-1 frame by frame: ours ${ours_read} ms (${frames} frames; the first after ${ours_open} ms)," \
  "ffmpeg (1 thread) ${ff_read} ms," \
  "ratio $(python3 -c "print(f'{$ours_read / $ff_read:.2f}')")"

ours_render=$(wine "$ours" render "Z:${clip//\//\\}" "Z:${work//\//\\}\\ours.avi" | tr -d '\r')
t0=$(date +%s%N)
ffmpeg -v error -y -threads 1 -filter_threads 1 -filter_complex_threads 1 -i "$clip" -i "$clip" \
  -filter_complex "[0:v]trim=0:30,setpts=PTS-STARTPTS[a];[1:v]trim=29:60,setpts=PTS-STARTPTS[b];[a][b]xfade=transition=fade:duration=1:offset=29,hue=s=0,format=yuvj420p" \
  -c:v mjpeg -q:v 4 -an "$work/ffmpeg.avi"
t1=$(date +%s%N)
ff_render=$(ms "$t0" "$t1")
echo "render the MPEG-1 clip with a fade and grey to Motion-JPEG: ours ${ours_render} ms, ffmpeg (1 thread) ${ff_render} ms," \
  "ratio $(python3 -c "print(f'{$ours_render / $ff_render:.2f}')")"
echo "BENCH-ROW|MPEG read: 60 s 640x480 MPEG-1 frame by frame through the graph reader (Wine)|$ours_read|ms|ffmpeg -threads 1 -f null|$ff_read|<= 1.5"
echo "BENCH-ROW|render: 60 s 640x480 MPEG-1 clip, fade and grey, to Motion-JPEG (Wine)|$ours_render|ms|ffmpeg, same graph, one thread|$ff_render|<= 1.5"
