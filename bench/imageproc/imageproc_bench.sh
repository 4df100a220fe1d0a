#!/usr/bin/env bash
# Image operations beside ImageMagick and libvips, one thread each, on one
# 6000 x 4000 24-bit picture. Every tool does the same whole job, timed as a
# command from start to end: read the picture from a PPM file, run the
# operation, write the result as a PPM file. Each time is the best wall time
# of three runs, so every ratio is one of two measured times. The in-memory
# column is ours alone (the operation without reading and writing), for
# where the time goes.
#   bench/imageproc/imageproc_bench.sh BENCH_EXE [WINDOWS_BENCH_EXE]
set -euo pipefail
native=$1
win=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export MAGICK_THREAD_LIMIT=1 VIPS_CONCURRENCY=1
im() { /usr/bin/convert-im6.q16 -limit memory 2GiB -limit map 4GiB "$@"; }
if [ -n "$win" ]; then
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
fi

"$native" picture "$work/in.ppm"

best() {  # command... -> best wall time of 3 in ms; "-" when the command fails
  local b=
  for _ in 1 2 3; do
    local t0 t1
    t0=$(date +%s%N)
    if ! "$@" >/dev/null 2>&1; then echo -; return; fi
    t1=$(date +%s%N)
    local ms=$(( (t1 - t0) / 1000000 ))
    if [ -z "$b" ] || [ "$ms" -lt "$b" ]; then b=$ms; fi
  done
  echo "$b"
}

declare -A IM VIPS
IM[boxshrink]="-scale 750x500"
IM[bicubic]="-resize 3000x2000"
IM[rotate90]="-rotate 90"
IM[rotate270]="-rotate -90"
IM[rotate180]="-rotate 180"
IM[flip]="-flip"
IM[mirror]="-flop"
IM[light]="-brightness-contrast 8x10"
IM[gamma]="-gamma 1.2"
IM[negate]="-negate"
IM[relief]="-morphology Convolve 3x3:0,0,-1,0,0,0,1,0,0"
IM[median]="-statistic Median 3x3"
IM[unsharp]="-unsharp 12x6+0.5+0"
VIPS[boxshrink]="shrink $work/in.ppm $work/vips.ppm 8 8"
VIPS[rotate90]="rot $work/in.ppm $work/vips.ppm d90"
VIPS[rotate270]="rot $work/in.ppm $work/vips.ppm d270"
VIPS[rotate180]="rot $work/in.ppm $work/vips.ppm d180"
VIPS[flip]="flip $work/in.ppm $work/vips.ppm vertical"
VIPS[mirror]="flip $work/in.ppm $work/vips.ppm horizontal"
VIPS[negate]="invert $work/in.ppm $work/vips.ppm"

ops="boxshrink bicubic rotate90 rotate270 rotate180 flip mirror light gamma negate relief median unsharp"
# The closing table's rows: each group's whole jobs summed, ours and
# ImageMagick's (scripts/bench-table.py says the form).
declare -A GROUP=([boxshrink]=resample [bicubic]=resample [rotate90]=turns [rotate270]=turns [rotate180]=turns
  [flip]=turns [mirror]=turns [light]=tones [gamma]=tones [negate]=tones [relief]=filters [median]=filters
  [unsharp]=filters)
declare -A SUM_OURS SUM_IM SUM_WINE
declare -A MEM
while read -r name ms; do MEM[$name]=$ms; done < <("$native" run)

# A ratio only of two measured times.
ratio() {
  if [ "$1" = - ] || [ "$2" = - ] || [ "$2" -le 0 ]; then echo -; return; fi
  python3 -c "print(f'{$1/$2:.2f}')"
}
echo "6000x4000 24-bit, one thread; every time a whole job: read PPM, operation, write PPM (best of 3, ms)"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-10s %8s %8s %8s %8s %8s %8s %8s\n' op ours wine im vips vs_im vs_vips ours_mem
for op in $ops; do
  ours=$(best "$native" job "$op" "$work/in.ppm" "$work/ours.ppm")
  w=-
  [ -n "$win" ] && w=$(best wine "$win" job "$op" "$work/in.ppm" "$work/wine.ppm")
  # shellcheck disable=SC2086
  t_im=$(best im "$work/in.ppm" ${IM[$op]} "$work/im.ppm")
  t_vips=-
  # shellcheck disable=SC2086
  [ -n "${VIPS[$op]:-}" ] && t_vips=$(best vips ${VIPS[$op]})
  printf '%-10s %8s %8s %8s %8s %8s %8s %8s\n' "$op" "$ours" "$w" "$t_im" "$t_vips" "$(ratio "$ours" "$t_im")" \
    "$(ratio "$ours" "$t_vips")" "${MEM[$op]:--}"
  rm -f "$work/ours.ppm" "$work/wine.ppm" "$work/im.ppm" "$work/vips.ppm"
  g=${GROUP[$op]}
  if [ "$ours" != - ] && [ "$t_im" != - ]; then
    SUM_OURS[$g]=$(( ${SUM_OURS[$g]:-0} + ours ))
    SUM_IM[$g]=$(( ${SUM_IM[$g]:-0} + t_im ))
    if [ "$w" != - ]; then SUM_WINE[$g]=$(( ${SUM_WINE[$g]:-0} + w )); fi
  fi
done
declare -A GROUP_TEXT=([resample]="box shrink to 1/8, bicubic to 1/2" [turns]="rotate 90, 270, 180, flip, mirror"
  [tones]="light, gamma, negate" [filters]="relief, median 3x3, unsharp")
for g in resample turns tones filters; do
  [ -n "${SUM_OURS[$g]:-}" ] || continue
  echo "BENCH-ROW|$g: ${GROUP_TEXT[$g]} of 6000x4000, PPM in and out, one thread (native)|${SUM_OURS[$g]}|ms|ImageMagick|${SUM_IM[$g]}|-"
  if [ -n "${SUM_WINE[$g]:-}" ]; then
    echo "BENCH-ROW|$g: ${GROUP_TEXT[$g]} of 6000x4000, PPM in and out, one thread (Wine)|${SUM_WINE[$g]}|ms|ImageMagick|${SUM_IM[$g]}|-"
  fi
done
