#!/usr/bin/env bash
# Image operations beside ImageMagick and libvips, one thread each, on one
# 6000 x 4000 24-bit picture. Ours are timed in memory; ImageMagick's and
# libvips' times are the command's best wall time minus the best time of
# the same tool doing nothing but reading the picture (and, for libvips,
# writing a result of the same size): ImageMagick writes to null:, libvips
# to a native file, whose cost for a full-size result is in its baseline.
#   bench/imageproc/imageproc_bench.sh BENCH_EXE [WINDOWS_BENCH_EXE]
set -euo pipefail
native=$1
win=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export MAGICK_THREAD_LIMIT=1 VIPS_CONCURRENCY=1
im() { /usr/bin/convert-im6.q16 -limit memory 2GiB -limit map 4GiB "$@"; }

"$native" picture "$work/in.ppm"
vips copy "$work/in.ppm" "$work/in.v"

best() {  # command... -> best wall time of 2 in ms
  local b=
  for _ in 1 2; do
    local t0 t1
    t0=$(date +%s%N); "$@" >/dev/null 2>&1; t1=$(date +%s%N)
    local ms=$(( (t1 - t0) / 1000000 ))
    if [ -z "$b" ] || [ "$ms" -lt "$b" ]; then b=$ms; fi
  done
  echo "$b"
}

im_base=$(best im "$work/in.ppm" null:)
vips_base=$(best vips copy "$work/in.v" "$work/o.v")
vips_read=$(best vips avg "$work/in.v")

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
VIPS[boxshrink]="shrink $work/in.v $work/o.v 8 8"
VIPS[rotate90]="rot $work/in.v $work/o.v d90"
VIPS[rotate270]="rot $work/in.v $work/o.v d270"
VIPS[rotate180]="rot $work/in.v $work/o.v d180"
VIPS[flip]="flip $work/in.v $work/o.v vertical"
VIPS[mirror]="flip $work/in.v $work/o.v horizontal"
VIPS[negate]="invert $work/in.v $work/o.v"

ops="boxshrink bicubic rotate90 rotate270 rotate180 flip mirror light gamma negate relief median unsharp"
declare -A OURS WINE
while read -r name ms; do OURS[$name]=$ms; done < <("$native" run)
if [ -n "$win" ]; then
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  while read -r name ms; do WINE[$name]=$ms; done < <(wine "$win" run | tr -d '\r')
fi

ratio() { python3 -c "print(f'{max($1,0.1)/max($2,0.1):.2f}')"; }
echo "6000x4000 24-bit, one thread; baselines: IM read ${im_base} ms, vips copy ${vips_base} ms, vips read ${vips_read} ms"
printf '%-10s %9s %9s %9s %9s %8s %8s\n' op ours_ms wine_ms im_ms vips_ms vs_im vs_vips
for op in $ops; do
  # shellcheck disable=SC2086
  t_im=$(( $(best im "$work/in.ppm" ${IM[$op]} null:) - im_base ))
  t_vips=-
  if [ -n "${VIPS[$op]:-}" ]; then
    # shellcheck disable=SC2086
    base=$vips_base
    [ "$op" = boxshrink ] && base=$vips_read  # a small result: reading is the baseline
    # shellcheck disable=SC2086
    t_vips=$(( $(best vips ${VIPS[$op]}) - base ))
  fi
  ours=${OURS[$op]}
  w=${WINE[$op]:--}
  r_im=$(ratio "$ours" "$t_im")
  r_vips=-
  [ "$t_vips" != - ] && r_vips=$(ratio "$ours" "$t_vips")
  printf '%-10s %9s %9s %9s %9s %8s %8s\n' "$op" "$ours" "$w" "$t_im" "$t_vips" "$r_im" "$r_vips"
done
