#!/usr/bin/env bash
# Writes the FLV files the converters' tests read into the folder given:
# FFmpeg's own muxer output, with its onMetaData for flvmdi to replace.
# The tests run it first (it needs the run tools' ffmpeg, which the builds
# do not wait for).
set -euo pipefail
out=$1
mkdir -p "$out"
ffmpeg -v error -y -nostdin -f lavfi -i testsrc=size=200x150:rate=10:duration=3 \
  -f lavfi -i sine=frequency=440:sample_rate=22050:duration=3 -c:v flv -g 7 -c:a libmp3lame -q:a 5 \
  -f flv "$out/h263-mp3.flv"
ffmpeg -v error -y -nostdin -f lavfi -i testsrc=size=400x300:rate=25:duration=2 \
  -c:v flv -g 12 -an -f flv "$out/h263-only.flv"
